// The whole chain of "Play" with a sound, end to end: a three-minute show
// whose steps fall on the clicks of its click track plays from the timeline
// window of the real main window, the sound through a real sound server and
// the steps over a pseudo-terminal (the real QSerialPort) to the virtual
// board. What the server played is recorded from its sink's monitor; when each
// step's bytes left (the port's own stamp of the write) and when the board
// received them are stamped on the same monotonic clock. Each step's bytes
// must leave within 10 ms of its click being heard, and the steps as written
// must not drift from the sound by more than 5 ms from the show's start to
// its end. The 10 ms are measured and reported, not held, in the sanitized
// build and when the machine was loaded during the run (some task waited for
// a CPU more than a tenth of the time): there they tell the machine's load,
// not the program. So is the drift on a loaded machine (with every core
// busy it reached 5.6 ms in the shipped build, and the sanitized build lost
// clicks); elsewhere it is held.
//
// It plays three minutes of clicks, so it runs only against a private server
// (scripts/test starts one with a null sink, see scripts/pulse-null-sink, and
// names it in SERVO_TEST_SOUND_SERVER): never through the user's speakers, and
// no other test's sound in the recording.

#include "support/BoardFixture.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "controllers/AudioTrackController.h"
#include "controllers/TimelinePlayer.h"
#include "data/SequenceData.h"
#include "support/ClickTrack.h"
#include "support/CpuPressure.h"
#include "support/MonitorRecorder.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "support/WireStream.h"
#include "support/WriteLog.h"
#include "ui/Form1.h"
#include "ui/TimelineAudio.h"
#include "ui/TimelineWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using namespace seq;

namespace {

// Step k lasts kDurationsMs[k % 5]: no two neighbouring gaps alike, so a
// step paired with the wrong click would be off by 200 ms or more.
constexpr std::array<int, 5> kDurationsMs{600, 800, 1000, 1200, 1400};
constexpr int kShowSteps = 180; // 36 rounds of 5 s: three minutes
constexpr double kStepToleranceMs = 10.0;
constexpr double kDriftToleranceMs = 5.0;
constexpr double kLoadedPressure = test::CpuPressure::kLoaded;

// With AddressSanitizer every step's path to the board is several times
// slower: there the steps' lateness is measured and reported, the drift held.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

QByteArray soundServer()
{
    return qgetenv("SERVO_TEST_SOUND_SERVER");
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values[values.size() / 2];
}

// How far `errors` (ms, one per step, at the steps' times `atMs`) moved from
// the show's start to its end: the trend through all of them, the median of
// the slopes between every two steps, so that one step the board read late
// does not count as a drift.
double driftOverTheShow(const QList<double> &errors, const QList<double> &atMs)
{
    QList<double> slopes;
    for (qsizetype i = 0; i < errors.size(); ++i) {
        for (qsizetype j = i + 1; j < errors.size(); ++j) {
            if (atMs[j] > atMs[i])
                slopes << (errors[j] - errors[i]) / (atMs[j] - atMs[i]);
        }
    }
    return atMs.isEmpty() ? 0.0 : medianOf(slopes) * (atMs.last() - atMs.first());
}

// When the first byte of each step of the show was stamped in `bytes` (ns; 0
// for a step that never came).
QList<qint64> stepTimes(const QByteArray &bytes, const QList<qint64> &stamps)
{
    QList<qint64> arrivals(kShowSteps, 0);
    for (qsizetype i = 0; i + 1 < bytes.size();) {
        const int channel = test::channelOfCode(std::uint8_t(bytes[i]));
        if (channel < 0) {
            ++i;
            continue;
        }
        const int step = test::stepOfTagged(channel, std::uint8_t(bytes[i + 1]), kShowSteps);
        if (step >= 0 && arrivals[step] == 0)
            arrivals[step] = stamps[i];
        i += 2;
    }
    return arrivals;
}

} // namespace

class TestSoundSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void stepsMeetTheirClicksOverAThreeMinuteShow()
    {
        if (soundServer().isEmpty())
            QSKIP("no private sound server: SERVO_TEST_SOUND_SERVER is not set (scripts/test "
                  "starts one with scripts/pulse-null-sink)");
        const QString unavailable = test::MonitorRecorder::unavailableReason();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot record the sound server's output: ") +
                             unavailable));

        // The click track: a click at the start of every step.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        test::ClickTrack clicks;
        clicks.onsetsMs.clear();
        qint64 at = 0;
        for (int k = 0; k < kShowSteps; ++k) {
            clicks.onsetsMs << at;
            at += kDurationsMs[size_t(k) % kDurationsMs.size()];
        }
        clicks.lengthMs = at + 1000;
        const QString song = folder.filePath(QStringLiteral("clicks.wav"));
        QVERIFY(clicks.write(song));

        test::BoardFixture board;
        QVERIFY(board.start());
        test::WindowRig rig;
        QVERIFY(rig.show());
        Form1 &w = rig.w;
        Declaration &d = rig.d;
        SequenceRecord &sequence = d.store.Sequences[0];
        for (int k = 0; k < kShowSteps; ++k) {
            const auto positions = test::taggedStep(k);
            for (int c = 0; c < kChannels; ++c)
                sequence.position(c, k) = positions[size_t(c)];
            sequence.StepTime[k] = std::int16_t(kDurationsMs[size_t(k) % kDurationsMs.size()]);
        }
        d.store.StepCount[0] = kShowSteps;
        test::stepList(w).reloadShownSequence();
        test::stepList(w).setSelectedIndex(0);

        AudioTrackController &audio = test::Form1Access::audio(w);
        QSignalSpy decoded(&audio, &AudioTrackController::decodeFinished);
        audio.loadAudio(song);
        QVERIFY(decoded.wait(60'000));
        QVERIFY(decoded.at(0).at(0).toBool());

        rig.pickPort(board.commPort());
        QVERIFY(test::Form1Access::port(w).PortOpen());

        test::MonitorRecorder heard;
        QVERIFY2(heard.start(), qPrintable(heard.errorString()));
        QTest::qWait(500); // the recorder settles before the first click
        board.board().clearHistory();

        TimelineWindow &t = test::Form1Access::timelineWindow(w);
        TimelinePlayer &player = test::Form1Access::timelinePlayer(w);
        t.loopButton()->setChecked(false);
        // When each step's bytes left: the port stamps each write.
        test::WriteLog written(test::Form1Access::port(w));
        const test::CpuPressure load;
        t.playButton()->click();
        QVERIFY(player.isPlaying());
        QVERIFY2(t.audio()->playback().hasOutput(), "the sound does not play through the server");
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), int(at) + 30'000);
        QTest::qWait(300); // the last click reaches the recorder
        heard.stop();
        const double pressure = load.share();
        QVERIFY(rig.messenger.messages.isEmpty());

        // Each step with the click heard nearest to it: when its bytes left,
        // and when the board had them.
        const QList<qint64> onsets = heard.onsetsNs();
        const sim::BoardSimulator &atTheBoard = board.board();
        const QList<qint64> arrivals =
            stepTimes(atTheBoard.receivedBytes(), atTheBoard.receiveTimesNs());
        const QList<qint64> leftNs = stepTimes(written.bytes(), written.timesNs());
        const auto nearestClickMs = [&onsets](qint64 ns) {
            double nearest = 1e9;
            for (const qint64 onset : onsets) {
                const double error = double(ns - onset) / 1e6;
                if (std::abs(error) < std::abs(nearest))
                    nearest = error;
            }
            return nearest;
        };
        QList<double> leaving;
        QList<double> atBoard;
        QStringList off;
        for (int k = 0; k < kShowSteps; ++k) {
            QVERIFY2(leftNs[k] != 0 && arrivals[k] != 0,
                     qPrintable(QStringLiteral("step %1 never came").arg(k)));
            QVERIFY2(arrivals[k] >= leftNs[k] - 1'000'000,
                     qPrintable(QStringLiteral("step %1 at the board before it left").arg(k)));
            leaving << nearestClickMs(leftNs[k]);
            atBoard << nearestClickMs(arrivals[k]);
            if (std::abs(leaving.last()) > kStepToleranceMs)
                off << QStringLiteral("%1: %2 ms").arg(k).arg(leaving.last(), 0, 'f', 1);
        }
        // The drift of the steps as written against the sound, over the show.
        QList<double> stepStartsMs;
        for (const qint64 ms : clicks.onsetsMs)
            stepStartsMs << double(ms);
        const double drift = driftOverTheShow(leaving, stepStartsMs);
        const auto [least, most] = std::minmax_element(leaving.cbegin(), leaving.cend());
        const auto [boardLeast, boardMost] = std::minmax_element(atBoard.cbegin(), atBoard.cend());
        const auto late = std::count_if(leaving.cbegin(), leaving.cend(),
                                        [](double ms) { return ms > kStepToleranceMs; });
        qInfo("%lld clicks heard; bytes leaving minus heard over %d steps: median %.1f ms, %.1f .. "
              "%.1f ms, drift %.1f ms, %lld beyond %.0f ms (%lld late); at the board: median "
              "%.1f ms, %.1f .. %.1f ms (the drift there %.1f ms); some task waited for a CPU "
              "%.0f %% of the run",
              qlonglong(onsets.size()), int(leaving.size()), medianOf(leaving), *least, *most,
              drift, qlonglong(off.size()), kStepToleranceMs, qlonglong(late), medianOf(atBoard),
              *boardLeast, *boardMost, driftOverTheShow(atBoard, stepStartsMs), 100.0 * pressure);
        const bool loaded = pressure > kLoadedPressure;
        if (loaded && std::abs(drift) > kDriftToleranceMs) {
            qInfo("loaded machine (some task waited for a CPU %.0f %% of the run): drift %.1f ms, "
                  "not held here",
                  100.0 * pressure, drift);
            return;
        }
        QVERIFY2(std::abs(drift) <= kDriftToleranceMs,
                 qPrintable(QStringLiteral("drift %1 ms").arg(drift)));
        if (kSanitized && !off.isEmpty()) {
            qInfo("sanitized build: %lld steps more than %.0f ms off their clicks, not held here",
                  qlonglong(off.size()), kStepToleranceMs);
            return;
        }
        if (loaded && !off.isEmpty()) {
            qInfo("loaded machine (some task waited for a CPU %.0f %% of the run, more than "
                  "%.0f %%): %lld steps more than %.0f ms off their clicks, not held here: %s",
                  100.0 * pressure, 100.0 * kLoadedPressure, qlonglong(off.size()),
                  kStepToleranceMs, qPrintable(off.join(QStringLiteral(", "))));
            return;
        }
        QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("steps more than %1 ms off their "
                                                          "clicks: ")
                                               .arg(kStepToleranceMs) +
                                           off.join(QStringLiteral(", "))));
    }
};

#else

class TestSoundSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

// The private server is named before Qt's audio connects to any.
int main(int argc, char **argv)
{
    const QByteArray server = qgetenv("SERVO_TEST_SOUND_SERVER");
    if (!server.isEmpty())
        qputenv("PULSE_SERVER", server);
    QApplication app(argc, argv);
    TestSoundSync test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soundsync.moc"
