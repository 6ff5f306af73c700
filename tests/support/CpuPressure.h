#pragma once

// How loaded the machine was over a stretch of a test: the share of the time
// in which some task that could run waited for a CPU (the kernel's pressure
// stall information, /proc/pressure/cpu, "some"). Near 0 on a quiet machine;
// with every core busy it nears 1. Where the kernel does not report it,
// available() is false.

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

namespace seq::test {

class CpuPressure {
public:
    // Above this share of a run the machine counts as loaded for the timing
    // tests: on a quiet machine the share stays at a few %; with other builds
    // on the development machine it was 33 .. 92 %, and there the timing
    // tests' figures varied with it (docs/PERFORMANCE.md).
    static constexpr double kLoaded = 0.10;

    CpuPressure() { restart(); }

    void restart()
    {
        startUs_ = stalledUs();
        clock_.start();
    }
    bool available() const { return startUs_ >= 0; }
    // The share of the time since restart() that some task waited for a CPU.
    double share() const
    {
        const qint64 now = stalledUs();
        const qint64 elapsedUs = clock_.nsecsElapsed() / 1000;
        if (startUs_ < 0 || now < 0 || elapsedUs <= 0)
            return 0.0;
        return double(now - startUs_) / double(elapsedUs);
    }

private:
    // The "some" line's total, in µs; -1 when it cannot be read.
    static qint64 stalledUs()
    {
        QFile file(QStringLiteral("/proc/pressure/cpu"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = file.readLine();
        const qsizetype at = line.indexOf("total=");
        if (!line.startsWith("some ") || at < 0)
            return -1;
        bool ok = false;
        const qint64 total = line.mid(at + 6).trimmed().toLongLong(&ok);
        return ok ? total : -1;
    }

    qint64 startUs_ = -1;
    QElapsedTimer clock_;
};

} // namespace seq::test
