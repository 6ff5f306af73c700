#pragma once

// The system clipboard as the step list's edits use it: the bytes of one
// mime type and plain text, written together. The window installs the real
// one (QClipboard); tests use an in-memory one, so that the logic's tests
// need no clipboard of the system.

#include <QByteArray>
#include <QString>

namespace seq {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // What the clipboard holds of `mimeType`; empty when it holds none.
    virtual QByteArray data(const QString &mimeType) const = 0;
    // The plain text the clipboard holds; empty when it holds none.
    virtual QString text() const = 0;
    // Replaces what the clipboard holds with `data` of `mimeType` and the
    // same content as plain text.
    virtual void setContent(const QString &mimeType, const QByteArray &data,
                            const QString &text) = 0;
};

} // namespace seq
