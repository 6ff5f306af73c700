#pragma once

// A small file system that really fills up, for tests of what happens when a
// disk is full.
//
// SmallTmpfs mounts a tmpfs of a given size on a new temporary folder, in a
// mount namespace of the calling thread's own, so that nothing outside the
// test ever sees it. Mounting needs CAP_SYS_ADMIN: the test runs as root, or
// in a user namespace of its own. A test that cannot mount can run itself
// again under `unshare -rm` (rerunUnshared), which gives it such a namespace
// where the system allows unprivileged user namespaces.

#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace seq::test {

class SmallTmpfs {
public:
    explicit SmallTmpfs(qint64 bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool isMounted() const { return mounted_; }
    // Why it could not be mounted.
    QString whyNot() const { return whyNot_; }
    QString path(const QString &name) const { return dir_.filePath(name); }

    // Writes a file that takes whatever space is left; true when the file
    // system is full afterwards.
    bool fill() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString whyNot_;
};

// What came of running one test function of this program again in a user
// and mount namespace of its own.
struct UnsharedRun {
    enum class Outcome { CouldNotRun, Passed, Skipped, Failed } outcome = Outcome::CouldNotRun;
    QString output; // what it printed, or why it could not run
};

// Runs `function` ("name" or "name:tag") of this test program under
// `unshare -rm`. Inside that run insideUnsharedRun() is true.
UnsharedRun rerunUnshared(const QString &function);
bool insideUnsharedRun();

// For a test that could not mount `disk`: runs the current test function,
// with its data row, again under `unshare -rm`. Skipped (`output` saying
// why) when neither run can mount one.
UnsharedRun rerunWhereItMounts(const SmallTmpfs &disk);

} // namespace seq::test

// Inside a test function: it goes on only where `disk` is mounted; elsewhere
// it runs again where it can mount, and ends with that run's outcome.
#define SERVO_RUN_WHERE_MOUNTED(disk)                                                              \
    do {                                                                                           \
        if (!(disk).isMounted()) {                                                                 \
            const ::seq::test::UnsharedRun unsharedRun = ::seq::test::rerunWhereItMounts(disk);    \
            if (unsharedRun.outcome == ::seq::test::UnsharedRun::Outcome::Skipped)                 \
                QSKIP(qPrintable(unsharedRun.output));                                             \
            QVERIFY2(unsharedRun.outcome == ::seq::test::UnsharedRun::Outcome::Passed,             \
                     qPrintable(unsharedRun.output));                                              \
            return;                                                                                \
        }                                                                                          \
    } while (false)
