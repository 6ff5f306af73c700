// The playback clock. Without an output device the show still plays, on the
// monotonic clock, from the moment asked, and the player says once that it
// plays without sound; stopping holds the position. With the system's output
// (where there is one) the clock is the output's.

#include "audio/AudioPlayback.h"

#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>

using namespace seq::audio;

namespace {

std::shared_ptr<const DecodedAudio> tone(qint64 ms)
{
    return std::make_shared<DecodedAudio>(
        DecodedAudio::fromSamples(std::vector<float>(size_t(ms * kDecodeRate / 1000), 0.25f)));
}

// Waits until the clock has moved past `ms`.
bool passes(const AudioPlayback &player, double ms)
{
    return QTest::qWaitFor([&] { return player.positionMs() > ms; }, 5000);
}

} // namespace

class TestAudioPlayback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutOutputPlaysOnTheMonotonicClock_data();
    void withoutOutputPlaysOnTheMonotonicClock();
    void noOutputIsSaidOnce();
    void stopHoldsThePosition();
    void systemOutputDrivesTheClock();
};

void TestAudioPlayback::withoutOutputPlaysOnTheMonotonicClock_data()
{
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("offsetMs");
    QTest::newRow("from the start") << qint64(0) << qint64(0);
    QTest::newRow("in the sound") << qint64(1500) << qint64(200);
    QTest::newRow("before the sound") << qint64(0) << qint64(3000);
    QTest::newRow("after the sound") << qint64(9000) << qint64(0);
}

void TestAudioPlayback::withoutOutputPlaysOnTheMonotonicClock()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, offsetMs);
    AudioPlayback player;
    player.useDevice(QAudioDevice());
    player.setAudio(tone(2000), offsetMs);
    player.start(fromMs);
    QVERIFY(player.isPlaying());
    QVERIFY(!player.hasOutput());
    double last = player.positionMs();
    QVERIFY2(last >= double(fromMs), qPrintable(QString::number(last)));
    QVERIFY(passes(player, double(fromMs) + 30));
    for (int i = 0; i < 100; ++i) {
        const double now = player.positionMs();
        QVERIFY(now >= last);
        last = now;
    }
}

void TestAudioPlayback::noOutputIsSaidOnce()
{
    AudioPlayback player;
    player.useDevice(QAudioDevice());
    QSignalSpy notices(&player, &AudioPlayback::notice);
    player.start(0);
    player.stop();
    player.start(500);
    player.start(100);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(),
             QStringLiteral("No audio output: playing without sound"));
}

void TestAudioPlayback::stopHoldsThePosition()
{
    AudioPlayback player;
    player.useDevice(QAudioDevice());
    player.setAudio(tone(1000), 0);
    player.start(250);
    QVERIFY(passes(player, 260));
    player.stop();
    QVERIFY(!player.isPlaying());
    const double held = player.positionMs();
    QVERIFY(held > 260);
    QTest::qWait(20);
    QCOMPARE(player.positionMs(), held);
    // Started again, it plays from the moment asked, not from where it stopped.
    player.start(0);
    QVERIFY(player.positionMs() < held);
}

void TestAudioPlayback::systemOutputDrivesTheClock()
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("No audio output on this machine (no sound server): the clock of a real output "
              "is measured by the playback test against a null sink.");
    AudioPlayback player;
    QSignalSpy notices(&player, &AudioPlayback::notice);
    player.setAudio(tone(3000), 0);
    player.start(1000);
    QVERIFY(player.hasOutput());
    QVERIFY(passes(player, 1050));
    QCOMPARE(notices.size(), 0);
}

QTEST_GUILESS_MAIN(TestAudioPlayback)
#include "tst_audioplayback.moc"
