// Live output under board faults: slider moves, a PC emulator run and the
// board's sequence player, each meeting stray bytes from the board, a board
// that talks over a slow line, and a board that goes away. Whatever happens,
// the program keeps running, says once what went wrong, and the next board
// picked works.

#include "support/Bytes.h"
#include "support/EmulatorBench.h"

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

enum class Operation { Sliders, Emulator, SequencePlayer };
enum class Fault { StrayBytes, StrayAcknowledge, SlowLine, BoardGone };

// Keeps an operation going: the sliders move, the emulator runs, or the
// board plays a stored sequence.
void startOperation(EmulatorBench &b, Operation op)
{
    switch (op) {
    case Operation::Sliders:
        b.w->CWSlide1[2]->setValue(140);
        break;
    case Operation::Emulator:
        b.w->CWButtonEmuPC->setValue(true);
        QVERIFY(b.running());
        break;
    case Operation::SequencePlayer:
        b.d.SequencesChanged = false; // no alert: the flash holds what the store holds
        b.w->SequenceEmulator->trigger();
        QVERIFY(b.w->dialogTestSequence);
        b.w->dialogTestSequence->CommandSequenceEmulation[5]->click();
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().playingSequence(), 5, kWaitMs);
        break;
    }
}

void continueOperation(EmulatorBench &b, Operation op, int round)
{
    if (op == Operation::Sliders)
        b.w->CWSlide1[2]->setValue(100 + round);
    QTest::qWait(60);
}

void endOperation(EmulatorBench &b, Operation op)
{
    switch (op) {
    case Operation::Sliders:
        break;
    case Operation::Emulator:
        b.w->CWButtonEmuPC->setValue(false);
        QVERIFY(b.idle());
        break;
    case Operation::SequencePlayer:
        b.w->dialogTestSequence->close();
        QTRY_VERIFY_WITH_TIMEOUT(!b.w->dialogTestSequence, kWaitMs);
        QVERIFY(b.w->isEnabled());
        break;
    }
}

} // namespace

void TestLiveFaults::faults_data()
{
    QTest::addColumn<Operation>("op");
    QTest::addColumn<Fault>("fault");
    const QList<QPair<const char *, Operation>> ops = {{"sliders", Operation::Sliders},
                                                       {"emulator", Operation::Emulator},
                                                       {"player", Operation::SequencePlayer}};
    const QList<QPair<const char *, Fault>> faults = {
        {"stray bytes", Fault::StrayBytes},
        {"stray acknowledge", Fault::StrayAcknowledge},
        {"slow line", Fault::SlowLine},
        {"board gone", Fault::BoardGone}};
    for (const auto &[opName, op] : ops)
        for (const auto &[faultName, fault] : faults)
            QTest::addRow("%s, %s", opName, faultName) << op << fault;
}

void TestLiveFaults::faults()
{
    QFETCH(Operation, op);
    QFETCH(Fault, fault);

    sim::BoardOptions options;
    options.flash = storedSequences();
    auto bench = std::make_unique<EmulatorBench>(options);
    EmulatorBench &b = *bench;
    QVERIFY(b.start(4, 40));
    b.select(0);
    startOperation(b, op);

    switch (fault) {
    case Fault::StrayBytes:
        b.board.board().sendRaw(bytes({0x41, 0x07}));
        QTRY_COMPARE_WITH_TIMEOUT(b.w->Echo->text(), QStringLiteral("7"), kWaitMs);
        break;
    case Fault::StrayAcknowledge:
        b.board.board().sendRaw(bytes({0xFF}));
        QTRY_COMPARE_WITH_TIMEOUT(b.w->Echo->text(), QStringLiteral("255"), kWaitMs);
        break;
    case Fault::SlowLine:
        b.board.board().setPaced(true);
        break;
    case Fault::BoardGone:
        b.board.board().vanish();
        QTRY_VERIFY_WITH_TIMEOUT(!b.w->MSComm1->PortOpen(), kWaitMs);
        break;
    }
    for (int round = 0; round < 3; ++round)
        continueOperation(b, op, round);

    if (fault != Fault::BoardGone) {
        // Stray bytes are only reported; the operation goes on and reaches the board.
        QVERIFY(b.messages.messages.isEmpty());
        QVERIFY(b.w->MSComm1->PortOpen());
        b.board.board().clearHistory();
        if (op == Operation::Emulator)
            QTRY_VERIFY_WITH_TIMEOUT(b.board.board().receivedBytes().size() >= 8, kWaitMs);
        endOperation(b, op);
        b.board.board().clearHistory();
        b.w->CWSlide1[1]->setValue(77);
        QTRY_COMPARE_WITH_TIMEOUT(b.board.board().position(1), 77, kWaitMs);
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
    QTRY_VERIFY_WITH_TIMEOUT(b.w->ComboPort->isEnabled(), kWaitMs);
    sim::BoardSimulator next;
    QVERIFY2(next.start(), qPrintable(next.errorString()));
    int entry = 0;
    for (int n = 1; n <= 8 && entry == 0; ++n)
        if (deviceForPort(n) == QFileInfo(next.linkPath()).absoluteFilePath())
            entry = n;
    QVERIFY(entry > 0);
    b.w->ComboPort->setCurrentIndex(entry - 1);
    Q_EMIT b.w->ComboPort->activated(entry - 1);
    QVERIFY(b.w->MSComm1->PortOpen());
    b.w->CWSlide1[1]->setValue(77);
    QTRY_COMPARE_WITH_TIMEOUT(next.position(1), 77, kWaitMs);
    bench.reset();
}

#endif // SERVO_HAVE_BOARD_SIM

QTEST_MAIN(TestLiveFaults)
#include "tst_livefaults.moc"
