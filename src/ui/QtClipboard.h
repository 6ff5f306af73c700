#pragma once

// The real clipboard seam: the application's QClipboard, one QMimeData
// carrying both forms.

#include "seams/Clipboard.h"

namespace seq {

class QtClipboard : public Clipboard {
public:
    QByteArray data(const QString &mimeType) const override;
    QString text() const override;
    void setContent(const QString &mimeType, const QByteArray &data, const QString &text) override;
};

} // namespace seq
