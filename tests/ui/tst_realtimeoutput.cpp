// The PC emulator keeps the servos in real time on a real 9600-baud line:
// twelve channels of 20-ms steps (24 bytes, 27.5 ms on the line, every
// 20 ms) for a minute on the real main window, its timer and the paced
// virtual board. When the run is switched off the board's newest position
// is at most one step behind the step the emulator shows, and only what
// one message holds is still to come.

#include "support/BoardFixture.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "data/SequenceData.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/WireStream.h"
#include "ui/Form1.h"

#include <QComboBox>
#include <QTimer>

using namespace seq;

namespace {

constexpr int kRows = 250;
constexpr int kStepMs = 20;
constexpr int kRunMs = 60'000;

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
        Declaration d;
        Form1 w(d);
        test::RecordingMessenger messages;
        w.setMessenger(&messages);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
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

        const int entry = board.commPort();
        test::ui(w).ComboPort->setCurrentIndex(entry - 1);
        Q_EMIT test::ui(w).ComboPort->activated(entry - 1);
        QVERIFY(test::Form1Access::port(w).PortOpen());
        board.board().clearHistory();

        int shownAtStop = -1;
        int boardAtStop = -1;
        qsizetype receivedAtStop = 0;
        QTimer::singleShot(kRunMs, &w, [&] {
            shownAtStop = test::stepList(w).selectedIndex();
            const QByteArray received = board.board().receivedBytes();
            receivedAtStop = received.size();
            const test::WireStream wire = test::parseWire(received);
            if (!wire.pairs.isEmpty()) {
                const auto [channel, position] = wire.pairs.last();
                boardAtStop = test::stepOfTagged(channel, position, kRows);
            }
            test::ui(w).CWButtonEmuPC->click();
        });
        test::ui(w).CWButtonEmuPC->click();
        QVERIFY(test::ui(w).CWButtonEmuPC->value());
        QTRY_VERIFY_WITH_TIMEOUT(!test::ui(w).CWButtonEmuPC->value(), kRunMs + 30'000);
        QVERIFY(!test::Form1Access::timer(w).enabled());

        // The run went round the list many times.
        QVERIFY(receivedAtStop > 20 * kRows);
        QVERIFY(shownAtStop >= 0 && boardAtStop >= 0);
        const int behind = (shownAtStop - boardAtStop + kRows) % kRows;
        QVERIFY2(
            behind <= 1,
            qPrintable(QStringLiteral("shown %1, board %2").arg(shownAtStop).arg(boardAtStop)));

        // Switching off writes the step once more; then the board holds it.
        const auto shown = test::taggedStep(shownAtStop);
        QTRY_VERIFY_WITH_TIMEOUT(board.board().positions() == shown, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(test::Form1Access::link(w).positions().waiting(), 0, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(test::Form1Access::port(w).bytesInFlight(), 0, 10'000);
        const qsizetype after = board.board().receivedBytes().size() - receivedAtStop;
        QVERIFY2(after < 4 * kChannels, qPrintable(QString::number(after)));

        const test::WireStream wire = test::parseWire(board.board().receivedBytes());
        QVERIFY(wire.wellFormed);
        QVERIFY(wire.commands.isEmpty());
        QCOMPARE(board.board().unexpectedByteCount(), 0);
        QVERIFY(messages.messages.isEmpty());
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
