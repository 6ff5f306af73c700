#include "cli/CliConsole.h"

#include <QJsonDocument>

#include <cstdio>

namespace seq::cli {

namespace {

void put(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void line(std::FILE *stream, const QString &text)
{
    put(stream, text.toLocal8Bit() + '\n');
}

} // namespace

QString programName()
{
    return QStringLiteral("servo-sequencer-cli");
}

Console::Console(Mode mode)
    : mode_(mode)
{
}

void Console::print(const QString &text)
{
    if (mode_ == Mode::Text)
        line(stdout, text);
}

void Console::write(const QByteArray &bytes)
{
    put(stdout, bytes);
}

void Console::message(const QString &title, const QString &text, bool failed)
{
    if (json()) {
        event(QStringLiteral("message"), {{QStringLiteral("title"), title},
                                          {QStringLiteral("text"), text},
                                          {QStringLiteral("failure"), failed}});
        return;
    }
    if (failed)
        line(stderr, text);
    else if (mode_ == Mode::Text)
        line(stdout, text);
}

void Console::failure(const QString &text)
{
    if (json())
        event(QStringLiteral("error"), {{QStringLiteral("text"), text}});
    else
        line(stderr, programName() + QStringLiteral(": ") + text);
}

void Console::note(const QString &text)
{
    if (mode_ == Mode::Text)
        line(stderr, text);
}

void Console::event(const QString &kind, QJsonObject fields)
{
    if (!json())
        return;
    fields.insert(QStringLiteral("event"), kind);
    put(stdout, QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
}

void Console::toStandardError(const QString &text)
{
    put(stderr, text.toLocal8Bit());
}

} // namespace seq::cli
