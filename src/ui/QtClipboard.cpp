/*
 * Reads and writes the application's clipboard through QMimeData; an absent format reads as an
 * empty array.
 */
#include "ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace seq {

QByteArray QtClipboard::data(const QString &mimeType) const
{
    const QMimeData *content = QGuiApplication::clipboard()->mimeData();
    return content && content->hasFormat(mimeType) ? content->data(mimeType) : QByteArray();
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboard::setContent(const QString &mimeType, const QByteArray &data, const QString &text)
{
    // Both forms go into one object because each setMimeData replaces the whole clipboard content,
    // so two calls would keep only the second.
    auto *content = new QMimeData;
    content->setData(mimeType, data);
    content->setText(text);
    QGuiApplication::clipboard()->setMimeData(content); // the clipboard owns it
}

} // namespace seq
