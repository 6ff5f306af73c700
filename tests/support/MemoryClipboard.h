#pragma once

// A clipboard in memory: one mime type's bytes and the text, as the last
// setContent left them, or as a test puts them.

#include "seams/Clipboard.h"

namespace seq::test {

class MemoryClipboard : public Clipboard {
public:
    QByteArray data(const QString &type) const override
    {
        return type == mimeType ? bytes : QByteArray();
    }
    QString text() const override { return plainText; }
    void setContent(const QString &type, const QByteArray &data, const QString &text) override
    {
        mimeType = type;
        bytes = data;
        plainText = text;
        ++writes;
    }

    // Text alone, as another program leaves it.
    void setText(const QString &text)
    {
        mimeType.clear();
        bytes.clear();
        plainText = text;
    }

    QString mimeType;
    QByteArray bytes;
    QString plainText;
    int writes = 0;
};

} // namespace seq::test
