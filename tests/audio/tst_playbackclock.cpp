// The playback clock's arithmetic, fed with the readings an audio output
// gives: it waits while the output has not begun, then runs smoothly and
// never backwards, and stays within a few ms of what is heard whatever the
// output's steps, jitter and drift.

#include "audio/PlaybackClock.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace seq::audio;

namespace {

constexpr qint64 kMs = 1000000;

// An output: it begins `stallMs` after start, then plays at `rate` times the
// monotonic clock; its reports move in blocks of `blockMs` and carry up to
// `jitterMs` of noise either way. One that prefills reports `prefillMs` at
// once (what it handed the server) and then stands still until what is heard
// passes it.
struct Output {
    double prefillMs;
    double stallMs;
    double rate;
    double blockMs;
    double jitterMs;
    double heardMs(double sinceStartMs) const
    {
        return std::max(0.0, sinceStartMs - stallMs) * rate;
    }
    double reportedMs(double sinceStartMs) const
    {
        return std::max(std::min(prefillMs, 2 * sinceStartMs), heardMs(sinceStartMs));
    }
};

} // namespace

class TestPlaybackClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheOutput_data();
    void followsTheOutput();
    void aJumpAheadIsTakenAtOnce();
};

void TestPlaybackClock::followsTheOutput_data()
{
    QTest::addColumn<double>("prefillMs");
    QTest::addColumn<double>("stallMs");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("blockMs");
    QTest::addColumn<double>("jitterMs");
    QTest::addColumn<double>("withinMs");
    QTest::newRow("steady") << 0.0 << 0.0 << 1.0 << 0.0 << 0.0 << 0.5;
    QTest::newRow("stalled start") << 0.0 << 1500.0 << 1.0 << 0.0 << 0.0 << 0.5;
    QTest::newRow("blocks of 20 ms") << 0.0 << 0.0 << 1.0 << 20.0 << 0.0 << 20.0;
    QTest::newRow("jitter") << 0.0 << 0.0 << 1.0 << 0.0 << 5.0 << 5.0;
    QTest::newRow("output slow by 1%") << 0.0 << 300.0 << 0.99 << 0.0 << 0.0 << 3.0;
    QTest::newRow("output fast by 1%") << 0.0 << 0.0 << 1.01 << 0.0 << 0.0 << 3.0;
    QTest::newRow("prefilled, then a late start") << 140.0 << 1100.0 << 1.0 << 0.0 << 0.0 << 5.0;
    QTest::newRow("everything at once") << 0.0 << 800.0 << 0.995 << 10.0 << 3.0 << 12.0;
}

void TestPlaybackClock::followsTheOutput()
{
    QFETCH(double, prefillMs);
    QFETCH(double, stallMs);
    QFETCH(double, rate);
    QFETCH(double, blockMs);
    QFETCH(double, jitterMs);
    QFETCH(double, withinMs);
    const Output output{prefillMs, stallMs, rate, blockMs, jitterMs};
    std::mt19937 random(27);
    std::uniform_real_distribution<double> noise(-jitterMs, jitterMs);

    const double fromMs = 4200;
    const qint64 t0 = 123456789;
    PlaybackClock clock;
    clock.start(fromMs, t0);
    double last = clock.positionMs(t0);
    QCOMPARE(last, fromMs);
    double worst = 0;
    // Read every ms for three minutes, the output every 10 ms.
    for (int ms = 1; ms <= 180000; ++ms) {
        const qint64 now = t0 + ms * kMs;
        if (ms % 10 == 0) {
            double reported = output.reportedMs(ms);
            if (blockMs > 0)
                reported = std::floor(reported / blockMs) * blockMs;
            if (reported > 0)
                reported = std::max(0.0, reported + noise(random));
            clock.feed(now, reported);
        }
        const double position = clock.positionMs(now);
        QVERIFY2(position >= last, qPrintable(QStringLiteral("ran back at %1 ms").arg(ms)));
        if (ms < stallMs) {
            // Waiting for the sound: at most what was prefilled ahead.
            QVERIFY2(position <= fromMs + prefillMs + PlaybackClock::kHoldMs + 10,
                     qPrintable(QStringLiteral("%1 ms ahead of a silent output at %2 ms")
                                    .arg(position - fromMs)
                                    .arg(ms)));
            if (prefillMs == 0)
                QCOMPARE(position, fromMs); // the sound has not begun
        } else if (clock.outputStarted() && ms > stallMs + 20 && prefillMs == 0) {
            // Smooth: never faster or slower than the bounded correction.
            const double step = position - last;
            QVERIFY2(step <= 1 + PlaybackClock::kMaxRateChange + 1e-9 &&
                         step >= 1 - PlaybackClock::kMaxRateChange - 1e-9,
                     qPrintable(QStringLiteral("a step of %1 ms at %2 ms").arg(step).arg(ms)));
        }
        // Settled a second after the output began: with what is heard.
        if (ms > stallMs + 1000)
            worst = std::max(worst, std::abs(position - (fromMs + output.heardMs(ms))));
        last = position;
    }
    QVERIFY2(worst <= withinMs, qPrintable(QStringLiteral("%1 ms from the output").arg(worst)));
}

void TestPlaybackClock::aJumpAheadIsTakenAtOnce()
{
    PlaybackClock clock;
    clock.start(0, 0);
    clock.feed(10 * kMs, 10);
    clock.feed(20 * kMs, 20);
    QCOMPARE(clock.positionMs(20 * kMs), 20.0);
    // The output skipped 300 ms ahead: the show goes with it, forward.
    clock.feed(30 * kMs, 330);
    QCOMPARE(clock.positionMs(30 * kMs), 330.0);
    // An output that stands still far behind: the show waits, never back,
    // and goes on once the output has caught up.
    clock.feed(40 * kMs, 40);
    QCOMPARE(clock.positionMs(40 * kMs), 340.0);
    QCOMPARE(clock.positionMs(90 * kMs), 340.0);
    clock.feed(100 * kMs, 341);
    QVERIFY(clock.positionMs(110 * kMs) > 340.0 + 9);
}

QTEST_GUILESS_MAIN(TestPlaybackClock)
#include "tst_playbackclock.moc"
