/*
 * Gives a test a tiny disk that can truly fill up, mounted in the calling thread's own mount
 * namespace, and a fallback for where mounting is refused. The constructor keeps a failure as text
 * instead of throwing, and rerunWhereItMounts puts that text in the reason for a skip. The
 * fallback starts the same executable under unshare with an environment mark set, then judges the
 * outcome from its exit state and printed output. The mark stops a rerun from starting another
 * one.
 */
#include "support/SmallTmpfs.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace seq::test {

namespace {

const char *const kUnsharedMark = "SERVO_TEST_UNSHARED";

// Reads errno, so call it straight after the failed call, before anything else can change it.
QString systemReason(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

SmallTmpfs::SmallTmpfs(qint64 bytes)
{
    if (!dir_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    // A mount namespace of this thread's own, private, so that the mount
    // neither reaches the rest of the system nor outlives the test.
    if (unshare(CLONE_NEWNS) != 0) {
        whyNot_ = systemReason("unshare(CLONE_NEWNS)");
        return;
    }
    // The new namespace starts as a copy whose mounts may still be shared with the old one;
    // without this step the tmpfs could propagate back out.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        whyNot_ = systemReason("making / private");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
              MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) != 0) {
        whyNot_ = systemReason("mounting a tmpfs");
        return;
    }
    mounted_ = true;
}

SmallTmpfs::~SmallTmpfs()
{
    // MNT_DETACH lets the unmount go through while files are still open. It runs before dir_ is
    // destroyed, so the folder is no longer a mount point when it is removed.
    if (mounted_)
        umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill() const
{
    QFile filler(path(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Whole blocks fill the bulk quickly, then single bytes take a remainder smaller than 4096.
    // Unbuffered writes show a shortage at once in the return value.
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'f');
    while (filler.write(byte) == 1) {
    }
    return filler.error() != QFileDevice::NoError; // ENOSPC
}

UnsharedRun rerunUnshared(const QString &function)
{
    UnsharedRun run;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        run.output = QStringLiteral("no unshare program");
        return run;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kUnsharedMark), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // This program, without a QCoreApplication to ask.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    process.start(unshare, {QStringLiteral("-rm"), QStringLiteral("--"), self, function});
    if (!process.waitForFinished(120000)) {
        run.output = QStringLiteral("unshare did not finish: ") + process.errorString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    // Qt Test prints its totals at the end, so a normal exit without them means no test run was
    // completed. A skip leaves the exit code at 0 and shows only in the text.
    if (process.exitStatus() != QProcess::NormalExit)
        run.outcome = UnsharedRun::Outcome::Failed;
    else if (!run.output.contains(QLatin1String("Totals:")))
        run.outcome = UnsharedRun::Outcome::CouldNotRun; // unshare itself refused
    else if (process.exitCode() != 0)
        run.outcome = UnsharedRun::Outcome::Failed;
    else if (run.output.contains(QLatin1String("SKIP   :")))
        run.outcome = UnsharedRun::Outcome::Skipped;
    else
        run.outcome = UnsharedRun::Outcome::Passed;
    return run;
}

bool insideUnsharedRun()
{
    return qEnvironmentVariableIsSet(kUnsharedMark);
}

UnsharedRun rerunWhereItMounts(const SmallTmpfs &disk)
{
    if (insideUnsharedRun())
        return {UnsharedRun::Outcome::Skipped,
                QStringLiteral("no tmpfs in a namespace of its own either: ") + disk.whyNot()};
    QString function = QLatin1String(QTest::currentTestFunction());
    // A row tagged "small" of function "full" is passed on as "full:small".
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (!tag.isEmpty())
        function += QLatin1Char(':') + tag;
    UnsharedRun run = rerunUnshared(function);
    if (run.outcome == UnsharedRun::Outcome::CouldNotRun ||
        run.outcome == UnsharedRun::Outcome::Skipped)
        return {UnsharedRun::Outcome::Skipped,
                QStringLiteral("cannot mount a small tmpfs (%1); under unshare -rm: %2")
                    .arg(disk.whyNot(), run.output.trimmed())};
    return run;
}

} // namespace seq::test
