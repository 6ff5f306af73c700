/*
 * Sends each kind of output to standard output or standard error by mode, all of it through put(),
 * which flushes at once. The first failure of standard output is kept in g_outputError, shared by
 * every Console, and from then on put() drops what is meant for that stream. Most calls report
 * nothing back, so a caller has to ask standardOutputFailed() to learn of it.
 */
#include "cli/CliConsole.h"

#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace seq::cli {

namespace {

// The first failure of standard output: the system's reason, empty while
// there was none.
QString g_outputError;

void noteOutputFailure(int error)
{
    // The text must not be empty even without an errno, because an empty g_outputError means that
    // nothing failed.
    if (g_outputError.isEmpty())
        g_outputError = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                   : QStringLiteral("not everything could be written");
}

void put(std::FILE *stream, const QByteArray &bytes)
{
    if (stream != stdout) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
        return;
    }
    if (!g_outputError.isEmpty())
        return;
    // Cleared so that an old errno is not given as the reason. A full disk may show up only at the
    // flush, once fwrite() has filled the buffer.
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (written != size_t(bytes.size()) || std::fflush(stream) != 0)
        noteOutputFailure(errno);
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
    // `fields` is the function's own copy; a field already called "event" is replaced.
    fields.insert(QStringLiteral("event"), kind);
    put(stdout, QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
}

void Console::toStandardError(const QString &text)
{
    put(stderr, text.toLocal8Bit());
}

bool Console::toStandardOutput(const QByteArray &bytes)
{
    put(stdout, bytes);
    return g_outputError.isEmpty();
}

bool Console::standardOutputFailed()
{
    // Catches failures of writes that did not go through put().
    errno = 0;
    if (g_outputError.isEmpty() && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        noteOutputFailure(errno);
    return !g_outputError.isEmpty();
}

QString Console::standardOutputError()
{
    return g_outputError;
}

} // namespace seq::cli
