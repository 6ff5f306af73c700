// Live output under board faults: slider moves, a PC emulator run (also one
// of twelve channels in 20-ms steps on a paced line, where positions are
// held and replaced) and the board's sequence player, each meeting stray
// bytes from the board, a board that talks over a slow line, a board that
// goes away, and every fault the virtual board can be set to. Whatever
// happens, the program keeps running, says once what went wrong, the board
// ends on what was sent last, and the next operation, on the next board
// picked after a loss, works.

#include "support/Bytes.h"
#include "support/ui/EmulatorBench.h"
#include "support/ui/Form1Access.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM
#include "link/PortMap.h"
#include "ui/DialogTestSequence.h"
#endif

using namespace seq;
using namespace seq::test;

class TestLiveFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
#ifdef SERVO_HAVE_BOARD_SIM
    void faults_data();
    void faults();
#else
    void faults()
    {
        QSKIP("built without the virtual board");
    }
#endif
};

#ifdef SERVO_HAVE_BOARD_SIM

namespace {

enum class Operation { Sliders, Emulator, BusyEmulator, SequencePlayer };
// BoardSetting: the board misbehaves as its fault setting says from the start.
enum class Fault { StrayBytes, StrayAcknowledge, SlowLine, BoardGone, BoardSetting };

// The board holds the positions of the step the emulator shows.
bool boardShowsSelectedStep(EmulatorBench &b, sim::BoardSimulator &board)
{
    const int row = b.selected();
    if (row < 0)
        return false;
    for (int c = 0; c < kChannels; ++c)
        if (board.position(c) != b.d.edit.EditBuffer[row][c])
            return false;
    return true;
}

// Keeps an operation going: the sliders move, the emulator runs, or the
// board plays a stored sequence.
void startOperation(EmulatorBench &b, Operation op)
{
    switch (op) {
    case Operation::Sliders:
        test::ui(*b.w).CWSlide1[2]->setValue(140);
        break;
    case Operation::BusyEmulator:
        b.d.config.ChannelCount = kChannels; // 24 bytes a step, more than the line carries in 20 ms
        b.w->ConfigRefresh();
        [[fallthrough]];
    case Operation::Emulator:
        test::ui(*b.w).CWButtonEmuPC->setValue(true);
        QVERIFY(b.running());
        break;
    case Operation::SequencePlayer:
        b.d.store.SequencesChanged = false; // no alert: the flash holds what the store holds
        test::ui(*b.w).SequenceEmulator->trigger();
        QVERIFY(test::Form1Access::dialogTestSequence(*b.w));
        test::Form1Access::dialogTestSequence(*b.w)->CommandSequenceEmulation[5]->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), 5, kWaitMs);
        break;
    }
}

void continueOperation(EmulatorBench &b, Operation op, int round)
{
    if (op == Operation::Sliders)
        test::ui(*b.w).CWSlide1[2]->setValue(100 + round);
    QTest::qWait(60);
}

void endOperation(EmulatorBench &b, Operation op)
{
    switch (op) {
    case Operation::Sliders:
        break;
    case Operation::Emulator:
    case Operation::BusyEmulator:
        test::ui(*b.w).CWButtonEmuPC->setValue(false);
        QVERIFY(b.idle());
        break;
    case Operation::SequencePlayer:
        test::Form1Access::dialogTestSequence(*b.w)->close();
        QTRY_VERIFY_WITH_TIMEOUT(!test::Form1Access::dialogTestSequence(*b.w), kWaitMs);
        QVERIFY(b.w->isEnabled());
        break;
    }
}

// What the board holds once the operation has ended and the line drained.
void boardHoldsWhatWasSentLast(EmulatorBench &b, Operation op, sim::BoardSimulator &board)
{
    switch (op) {
    case Operation::Sliders:
        QTRY_COMPARE_WITH_TIMEOUT(board.position(2), 102, kWaitMs);
        break;
    case Operation::Emulator:
    case Operation::BusyEmulator:
        QTRY_VERIFY_WITH_TIMEOUT(boardShowsSelectedStep(b, board), kWaitMs);
        break;
    case Operation::SequencePlayer:
        QTRY_COMPARE_WITH_TIMEOUT(board.playingSequence(), -1, kWaitMs);
        break;
    }
}

// The same operation once more, on `board`.
void nextOperationWorks(EmulatorBench &b, Operation op, sim::BoardSimulator &board)
{
    switch (op) {
    case Operation::Sliders:
        test::ui(*b.w).CWSlide1[2]->setValue(33);
        QTRY_COMPARE_WITH_TIMEOUT(board.position(2), 33, kWaitMs);
        break;
    case Operation::Emulator:
    case Operation::BusyEmulator:
        test::ui(*b.w).CWButtonEmuPC->setValue(true);
        QVERIFY(b.running());
        QTest::qWait(100);
        test::ui(*b.w).CWButtonEmuPC->setValue(false);
        QVERIFY(b.idle());
        QTRY_VERIFY_WITH_TIMEOUT(boardShowsSelectedStep(b, board), kWaitMs);
        break;
    case Operation::SequencePlayer:
        test::ui(*b.w).SequenceEmulator->trigger();
        QVERIFY(test::Form1Access::dialogTestSequence(*b.w));
        test::Form1Access::dialogTestSequence(*b.w)->CommandSequenceEmulation[2]->click();
        QTRY_VERIFY_WITH_TIMEOUT(board.receivedBytes().endsWith(bytes({0x03, 0x02})), kWaitMs);
        test::Form1Access::dialogTestSequence(*b.w)->close();
        QTRY_VERIFY_WITH_TIMEOUT(board.receivedBytes().endsWith(bytes({0x03, 0x02, 0x04})),
                                 kWaitMs);
        QCOMPARE(board.playingSequence(), -1);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(sim::FaultSetting)

void TestLiveFaults::faults_data()
{
    QTest::addColumn<Operation>("op");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<sim::FaultSetting>("setting");
    const QList<QPair<const char *, Operation>> ops = {
        {"sliders", Operation::Sliders},
        {"emulator", Operation::Emulator},
        {"emulator, 12 channels on a busy line", Operation::BusyEmulator},
        {"player", Operation::SequencePlayer}};
    const QList<QPair<const char *, Fault>> faults = {
        {"stray bytes", Fault::StrayBytes},
        {"stray acknowledge", Fault::StrayAcknowledge},
        {"slow line", Fault::SlowLine},
        {"board gone", Fault::BoardGone}};
    using sim::Fault;
    const QList<QPair<const char *, sim::FaultSetting>> settings = {
        {"board: no acknowledge", {Fault::NoAcknowledge, 0}},
        {"board: wrong acknowledge", {Fault::WrongAcknowledge, 0x00}},
        {"board: slow acknowledge", {Fault::SlowAcknowledge, 30}},
        {"board: header above 24064", {Fault::ReadOverflow, 30000}},
        {"board: corrupt header", {Fault::CorruptHeader, 3}},
        {"board: garbage after replies", {Fault::Garbage, 3}},
        {"board: reset mid-transfer", {Fault::ResetMidTransfer, 10}},
        {"board: gone mid-transfer", {Fault::VanishMidTransfer, 10}}};
    for (const auto &[opName, op] : ops) {
        for (const auto &[faultName, fault] : faults)
            QTest::addRow("%s, %s", opName, faultName) << op << fault << sim::FaultSetting{};
        for (const auto &[settingName, setting] : settings)
            QTest::addRow("%s, %s", opName, settingName) << op << ::Fault::BoardSetting << setting;
    }
}

void TestLiveFaults::faults()
{
    QFETCH(Operation, op);
    QFETCH(Fault, fault);
    QFETCH(sim::FaultSetting, setting);

    sim::BoardOptions options;
    options.flash = storedSequences();
    options.fault = setting;
    options.paced = op == Operation::BusyEmulator;
    auto bench = std::make_unique<EmulatorBench>(options);
    EmulatorBench &b = *bench;
    QVERIFY(b.start(4, op == Operation::BusyEmulator ? 20 : 40));
    b.select(0);
    startOperation(b, op);

    switch (fault) {
    case Fault::StrayBytes:
        b.board.board().sendRaw(bytes({0x41, 0x07}));
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(*b.w).Echo->text(), QStringLiteral("7"), kWaitMs);
        break;
    case Fault::StrayAcknowledge:
        b.board.board().sendRaw(bytes({0xFF}));
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(*b.w).Echo->text(), QStringLiteral("255"), kWaitMs);
        break;
    case Fault::SlowLine:
        b.board.board().setPaced(true);
        break;
    case Fault::BoardGone:
        b.board.board().vanish();
        QTRY_VERIFY_WITH_TIMEOUT(!test::Form1Access::port(*b.w).PortOpen(), kWaitMs);
        break;
    case Fault::BoardSetting:
        break;
    }
    for (int round = 0; round < 3; ++round)
        continueOperation(b, op, round);

    if (fault != Fault::BoardGone) {
        // Stray bytes are only reported; the operation goes on and reaches the board.
        QVERIFY(b.messages.messages.isEmpty());
        QVERIFY(test::Form1Access::port(*b.w).PortOpen());
        b.board.board().clearHistory();
        if (op == Operation::Emulator || op == Operation::BusyEmulator)
            QTRY_VERIFY_WITH_TIMEOUT(b.board.board().receivedBytes().size() >= 8, kWaitMs);
        endOperation(b, op);
        boardHoldsWhatWasSentLast(b, op, b.board.board());
        b.board.board().clearHistory();
        test::ui(*b.w).CWSlide1[1]->setValue(77);
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().position(1), 77, kWaitMs);
        nextOperationWorks(b, op, b.board.board());
        QVERIFY(b.messages.messages.isEmpty());
        QCOMPARE(b.board.board().unexpectedByteCount(), 0);
        return;
    }

    // One message says the link is lost, however long the operation went on.
    QCOMPARE(b.messages.messages.size(), 1);
    QCOMPARE(b.messages.messages[0].title, QStringLiteral("Program"));
    QVERIFY2(b.messages.messages[0].text.startsWith(QStringLiteral("Connection lost")),
             qPrintable(b.messages.messages[0].text));
    endOperation(b, op);
    QCOMPARE(b.messages.messages.size(), 1);

    // The next board the user picks works.
    QTRY_VERIFY_WITH_TIMEOUT(test::ui(*b.w).ComboPort->isEnabled(), kWaitMs);
    sim::BoardSimulator next;
    QVERIFY2(next.start(), qPrintable(next.errorString()));
    int entry = 0;
    for (int n = 1; n <= 8 && entry == 0; ++n)
        if (deviceForPort(n) == QFileInfo(next.linkPath()).absoluteFilePath())
            entry = n;
    QVERIFY(entry > 0);
    test::ui(*b.w).ComboPort->setCurrentIndex(entry - 1);
    Q_EMIT test::ui(*b.w).ComboPort->activated(entry - 1);
    QVERIFY(test::Form1Access::port(*b.w).PortOpen());
    test::ui(*b.w).CWSlide1[1]->setValue(77);
    QTRY_COMPARE_WITH_TIMEOUT(next.position(1), 77, kWaitMs);
    nextOperationWorks(b, op, next);
    QCOMPARE(b.messages.messages.size(), 1);
    bench.reset();
}

#endif // SERVO_HAVE_BOARD_SIM

QTEST_MAIN(TestLiveFaults)
#include "tst_livefaults.moc"
