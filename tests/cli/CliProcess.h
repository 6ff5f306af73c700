#pragma once

// The built servo-sequencer-cli run as a user runs it: a process of its own,
// its standard output and error piped (so standard error is no terminal),
// while this process's event loop keeps running, so that a virtual board in
// this process answers it over its pseudo-terminal. The child inherits the
// environment, XDG_RUNTIME_DIR of a TempRuntimeDir included.

#include "data/Declaration.h"
#include "files/FileFormat.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>

#include <functional>
#include <unistd.h>

namespace seq::test {

inline QString cliProgram()
{
    return QStringLiteral(SERVO_TEST_BUILD_DIR "/../servo-sequencer-cli");
}

struct CliRun {
    bool finished = false; // ended by itself within the time given
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0; // from the start to the end

    QStringList outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Everything, for a failure message.
    QByteArray shown() const
    {
        return QStringLiteral("exit %1\n--- out\n%2--- err\n%3")
            .arg(exitCode)
            .arg(out, err)
            .toLocal8Bit();
    }
};

class CliProcess {
public:
    ~CliProcess()
    {
        if (closedPipe_ >= 0)
            ::close(closedPipe_);
    }

    void start(const QStringList &arguments)
    {
        clock_.start();
        process_.start(cliProgram(), arguments);
        if (closedPipe_ >= 0) {
            process_.waitForStarted();
            ::close(closedPipe_);
            closedPipe_ = -1;
        }
    }
    // Standard output into a file (/dev/full, or an existing file appended to).
    void setStandardOutputFile(const QString &path, QIODevice::OpenMode mode = QIODevice::Truncate)
    {
        process_.setStandardOutputFile(path, mode);
    }
    // Standard output a pipe nobody reads any more, as after "| head -c1"
    // has ended: every write to it fails (or raises SIGPIPE).
    void setStandardOutputToClosedPipe()
    {
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0)
            return;
        ::close(fds[0]);
        closedPipe_ = fds[1];
        const int fd = fds[1];
        process_.setChildProcessModifier([fd] { ::dup2(fd, STDOUT_FILENO); });
    }
    qint64 pid() const { return process_.processId(); }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // Lets the event loop run until the program has ended or `timeoutMs` passed.
    CliRun finish(int timeoutMs = 60000)
    {
        CliRun run;
        run.finished = QTest::qWaitFor([this] { return !running(); }, timeoutMs);
        if (!run.finished) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        run.ms = clock_.elapsed();
        run.crashed = process_.exitStatus() != QProcess::NormalExit;
        run.exitCode = run.crashed ? -1 : process_.exitCode();
        run.out = QString::fromUtf8(process_.readAllStandardOutput());
        run.err = QString::fromUtf8(process_.readAllStandardError());
        return run;
    }

private:
    QProcess process_;
    QElapsedTimer clock_;
    int closedPipe_ = -1;
};

inline CliRun runCli(const QStringList &arguments, int timeoutMs = 60000)
{
    CliProcess process;
    process.start(arguments);
    return process.finish(timeoutMs);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The buffer file of `d`'s configuration and store, as the program writes it.
inline QByteArray bufferFileOf(const Declaration &d)
{
    return files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value();
}

} // namespace seq::test
