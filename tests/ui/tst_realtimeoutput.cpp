// The PC emulator keeps the servos in real time on a real 9600-baud line:
// twelve channels of 20-ms steps (24 bytes, 27.5 ms on the line, every
// 20 ms) for a minute on the real main window, its timer and the paced
// virtual board. When the run is switched off the newest position written
// is at most one step behind the step the emulator shows, and only what one
// message holds is still to come (in flight, the line carries it within
// 16 ms). The newest position the line has carried by then is reported: it
// may lag a step more by design, the drain's wait for the low-water mark and
// the 14 bytes ahead of a position taking up to 20.6 ms of a 20-ms step.
//
// All are counted from what the program wrote, stamped by its port, and
// what the port counts as still in flight at the switch-off: not from what
// the board's reader thread had taken in by then, which tells how late the
// machine ran that thread. On a loaded machine they are reported, not held
// (see below).

#include "support/BoardFixture.h"
#include "support/CpuPressure.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "data/SequenceData.h"
#include "link/PositionOutput.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "support/WireStream.h"
#include "support/WriteLog.h"
#include "ui/Form1.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QTimer>

using namespace seq;

namespace {

constexpr int kRows = 250;
constexpr int kStepMs = 20;
constexpr int kRunMs = 60'000;
// On a loaded machine (CpuPressure::kLoaded) the program's timers come late
// and bunch up, two steps shown within a few ms, and the line may drain while
// the program waits for the CPU, so that the switch-off finds it free, writes
// the step at once and the sliders' echo of the step after it (48 bytes).
// How many steps behind the line is and how much is still to come then
// measure the machine: they are reported, not held.

} // namespace

class TestRealTimeOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twelveChannelsOfTwentyMillisecondStepsForAMinute()
    {
        sim::BoardOptions options;
        options.paced = true;
        test::BoardFixture board(options);
        QVERIFY(board.start());
        test::WindowRig rig;
        QVERIFY(rig.show());
        Form1 &w = rig.w;
        Declaration &d = rig.d;
        QCOMPARE(d.config.ChannelCount, kChannels);

        SequenceRecord &sequence = d.store.Sequences[0];
        for (int k = 0; k < kRows; ++k) {
            const auto positions = test::taggedStep(k);
            for (int c = 0; c < kChannels; ++c)
                sequence.position(c, k) = positions[c];
            sequence.StepTime[k] = kStepMs;
        }
        d.store.StepCount[0] = kRows;
        test::stepList(w).reloadShownSequence();

        rig.pickPort(board.commPort());
        MsComm &port = test::Form1Access::port(w);
        QVERIFY(port.PortOpen());
        board.board().clearHistory();
        test::WriteLog written(port);

        int shownAtStop = -1;
        qint64 stopNs = 0;
        int inFlightAtStop = 0;
        QTimer::singleShot(kRunMs, &w, [&] {
            shownAtStop = test::stepList(w).selectedIndex();
            stopNs = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
            inFlightAtStop = port.bytesInFlight();
            test::ui(w).CWButtonEmuPC->click();
        });
        const test::CpuPressure load;
        test::ui(w).CWButtonEmuPC->click();
        QVERIFY(test::ui(w).CWButtonEmuPC->value());
        QTRY_VERIFY_WITH_TIMEOUT(!test::ui(w).CWButtonEmuPC->value(), kRunMs + 30'000);
        QVERIFY(!test::Form1Access::timer(w).enabled());

        // What had been written at the switch-off, by the stamps of the
        // writes: the steps leave from the port's output thread, which tells
        // of a write on this thread a little later.
        QTRY_COMPARE_WITH_TIMEOUT(port.bytesInFlight(), 0, 10'000);
        const qsizetype writtenAtStop = written.countWrittenBy(stopNs);
        const auto newestStep = [](const QByteArray &bytes) {
            const test::WireStream wire = test::parseWire(bytes);
            if (wire.pairs.isEmpty())
                return -1;
            const auto [channel, position] = wire.pairs.last();
            return test::stepOfTagged(channel, position, kRows);
        };
        const int writtenStepAtStop = newestStep(written.bytes().first(writtenAtStop));
        const int boardAtStop = newestStep(
            written.bytes().first(std::max<qsizetype>(0, writtenAtStop - inFlightAtStop)));

        // The run went round the list many times.
        QVERIFY(writtenAtStop > 20 * kRows);
        QVERIFY(shownAtStop >= 0 && writtenStepAtStop >= 0 && boardAtStop >= 0);
        const int behind = (shownAtStop - writtenStepAtStop + kRows) % kRows;
        const double pressure = load.share();
        const bool loaded = pressure > test::CpuPressure::kLoaded;
        if (behind > 1 && loaded) {
            qInfo("loaded machine (some task waited for a CPU %.0f %% of the run): the writes %d "
                  "steps behind, not held here",
                  100.0 * pressure, behind);
        } else {
            QVERIFY2(behind <= 1, qPrintable(QStringLiteral("shown %1, written %2")
                                                 .arg(shownAtStop)
                                                 .arg(writtenStepAtStop)));
        }

        // Switching off writes the step once more; then the board holds it.
        const auto shown = test::taggedStep(shownAtStop);
        QTRY_VERIFY_WITH_TIMEOUT(board.board().positions() == shown, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(test::Form1Access::link(w).positions().waiting(), 0, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(port.bytesInFlight(), 0, 10'000);
        // What was still to come at the switch-off: the bytes in flight then
        // and those written since, less than two messages.
        const qsizetype writtenAfter = written.bytes().size() - writtenAtStop;
        const qsizetype after = inFlightAtStop + writtenAfter;
        qInfo("at the switch-off: shown step %d, written step %d, on the line step %d, %d bytes "
              "in flight; %lld "
              "written after; some task waited for a CPU %.0f %% of the run",
              shownAtStop, writtenStepAtStop, boardAtStop, inFlightAtStop, qlonglong(writtenAfter),
              100.0 * pressure);
        // However loaded: never more than the step and the sliders' echo of it
        // behind a line nearly free.
        QVERIFY2(after <= PositionOutput::kLowWater + 4 * kChannels,
                 qPrintable(QString::number(after)));
        if (after >= 4 * kChannels && loaded) {
            qInfo("loaded machine: %lld bytes still to come at the switch-off, not held here",
                  qlonglong(after));
        } else {
            QVERIFY2(after < 4 * kChannels, qPrintable(QStringLiteral("%1 in flight, %2 written "
                                                                      "after")
                                                           .arg(inFlightAtStop)
                                                           .arg(writtenAfter)));
        }

        // The board got exactly what was written.
        QTRY_COMPARE_WITH_TIMEOUT(board.board().receivedBytes(), written.bytes(), 10'000);
        const test::WireStream wire = test::parseWire(written.bytes());
        QVERIFY(wire.wellFormed);
        QVERIFY(wire.commands.isEmpty());
        QCOMPARE(board.board().unexpectedByteCount(), 0);
        QVERIFY(rig.messenger.messages.isEmpty());
    }
};

#else

class TestRealTimeOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twelveChannelsOfTwentyMillisecondStepsForAMinute()
    {
        QSKIP("built without the virtual board");
    }
};

#endif

QTEST_MAIN(TestRealTimeOutput)
#include "tst_realtimeoutput.moc"
