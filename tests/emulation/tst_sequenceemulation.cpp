// The board's sequence player on its controller: what the menu item stops
// and shows, what the dialog's buttons send and highlight, and what closing
// the dialog does, over recording fakes of the main window and the dialog.

#include "emulation/SequenceEmulation.h"
#include "emulation/SequenceEmulationViews.h"
#include "emulation/StepTimer.h"
#include "link/BoardCommands.h"

#include <QCoreApplication>
#include <QTest>

#include <array>

using namespace seq;

namespace {

// The main window, the board and the timer in one, so that one log holds
// every call in order.
struct FakeWindow : SequenceEmulationWindow, BoardCommands, StepTimer {
    // Read by PortOpen(), requirePort() and sendByte(), so clearing it mid-test plays a port that
    // closes while the dialog is up.
    bool portOpen = true;
    bool pcControl = false;
    bool emulator = false;
    bool timer = false;
    bool editingEnabled = true;
    QByteArray sent;
    QStringList log; // every call, in order

    bool PortOpen() const override { return portOpen; }
    bool requirePort() override
    {
        // Written in the form inform() would log for the title "Program", so a test compares the
        // port message like other messages.
        if (!portOpen)
            log << QStringLiteral("inform Program: No Connection Available!");
        return portOpen;
    }
    void sendByte(std::uint8_t value) override
    {
        // With the port closed the byte is dropped without a log entry. Tests therefore check
        // bytes through `sent` and calls through `log`.
        if (portOpen)
            sent.append(char(value));
    }
    bool pcControlToggle() const override { return pcControl; }
    void setPcControlToggle(bool on) override
    {
        pcControl = on;
        log << QStringLiteral("pc control %1").arg(on ? "on" : "off");
    }
    bool emulatorToggle() const override { return emulator; }
    void setEmulatorToggle(bool on) override
    {
        emulator = on;
        log << QStringLiteral("emulator %1").arg(on ? "on" : "off");
    }
    int interval() const override { return 20; }
    void setInterval(int) override {}
    bool enabled() const override { return timer; }
    void setEnabled(bool enabled) override
    {
        timer = enabled;
        log << QStringLiteral("timer %1").arg(enabled ? "on" : "off");
    }
    void CommandStop() override
    {
        // Logs first and then goes through sendByte(), so with an open port one call leaves both
        // an entry in the log and a single zero byte in `sent`.
        log << QStringLiteral("CommandStop");
        sendByte(0x00);
    }
    void inform(const QString &title, const QString &text) override
    {
        log << QStringLiteral("inform %1: %2").arg(title, text);
    }
    void setEditingEnabled(bool enabled) override
    {
        editingEnabled = enabled;
        log << QStringLiteral("editing %1").arg(enabled ? "on" : "off");
    }
    void showSequenceDialog() override { log << QStringLiteral("show"); }
};

struct FakeDialog : SequenceEmulationDialog {
    std::array<QString, kSequences> names;
    // The braces start all flags at false; without them the array would hold indeterminate values
    // and the empty-highlight checks would mean nothing.
    std::array<bool, kSequences> highlight{};

    void setSequenceName(int sequence, const QString &name) override { names[sequence] = name; }
    void setHighlighted(int sequence, bool on) override { highlight[sequence] = on; }

    // Gathers the lit entries in ascending order, so comparing with a one-element list proves both
    // that this name is lit and that no other is.
    QList<int> highlighted() const
    {
        QList<int> out;
        for (int i = 0; i < kSequences; ++i) {
            if (highlight[i])
                out << i;
        }
        return out;
    }
};

// The one window object is passed three times, as window, board and timer, which puts their calls
// into a single log. Members are constructed in the order they are declared, so `player` must stay
// below the objects its initialiser uses.
struct Rig {
    Declaration d;
    FakeWindow window;
    FakeDialog dialog;
    SequenceEmulation player{d.store, d.config, window, window, window};

    void load()
    {
        // Loading logs "editing off". Clearing the log afterwards lets a test compare just the
        // calls its own actions cause.
        player.Load(dialog);
        window.log.clear();
    }
};

// Compared as a whole with what the player passes to inform(), so the wording here has to match
// the player's text character for character.
const QString alert = QStringLiteral("Alert: sequences changed form the last Flash programmation!");

} // namespace

class TestSequenceEmulation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The warning rows below expect this name as the title of the message box, so it must be set
    // before the tests run.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Servo Sequencer")); }

    void theMenuEndsLiveActivityWarnsAndShows_data()
    {
        QTest::addColumn<bool>("pcControl");
        QTest::addColumn<bool>("emulator");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QByteArray>("sent");

        // Lists compare element by element, so this also fixes the order: both toggles go off and
        // the timer stops before CommandStop. One live toggle is enough to bring all four calls.
        const QStringList stop = {"pc control off", "emulator off", "timer off", "CommandStop"};
        const QString warn = QStringLiteral("inform Servo Sequencer: ") + alert;
        // The count-and-fill constructor is needed for the zero byte: a plain "\0" literal would
        // be measured up to its first NUL and give an empty array.
        QTest::newRow("emulator on, changed")
            << false << true << true << stop + QStringList{warn, "show"} << QByteArray(1, '\0');
        QTest::newRow("pc control on")
            << true << false << false << stop + QStringList{"show"} << QByteArray(1, '\0');
        QTest::newRow("both on") << true << true << false << stop + QStringList{"show"}
                                 << QByteArray(1, '\0');
        QTest::newRow("both off, changed")
            << false << false << true << QStringList{warn, "show"} << QByteArray();
        QTest::newRow("both off") << false << false << false << QStringList{"show"} << QByteArray();
    }
    void theMenuEndsLiveActivityWarnsAndShows()
    {
        QFETCH(bool, pcControl);
        QFETCH(bool, emulator);
        QFETCH(bool, changed);
        QFETCH(QStringList, log);
        QFETCH(QByteArray, sent);
        Rig r;
        // The fields are set directly, not through the setters, which would add entries to the
        // log. As the timer follows `emulator`, the "pc control on" row starts with it off and
        // still expects a "timer off" call.
        r.window.pcControl = pcControl;
        r.window.emulator = emulator;
        r.window.timer = emulator;
        r.d.store.SequencesChanged = changed;
        r.player.SequenceEmulator();
        QCOMPARE(r.window.log, log);
        QCOMPARE(r.window.sent, sent);
        QVERIFY(!r.window.pcControl && !r.window.emulator && !r.window.timer);
    }

    void loadingDisablesTheWindowAndShowsTheNames()
    {
        Rig r;
        for (int i = 0; i < kSequences; ++i)
            r.d.config.SequenceName[i] = QStringLiteral("walk %1").arg(i);
        // One name is left empty to show that it reaches the dialog as it is, with no substitute
        // text.
        r.d.config.SequenceName[3].clear();
        r.player.Load(r.dialog);
        QCOMPARE(r.window.log, QStringList{"editing off"});
        QVERIFY(r.player.isLoaded());
        for (int i = 0; i < kSequences; ++i)
            QCOMPARE(r.dialog.names[i], r.d.config.SequenceName[i]);
        QVERIFY(r.dialog.highlighted().isEmpty());
        QVERIFY(r.window.sent.isEmpty());
    }

    void aSequenceButtonStartsItAndHighlightsItsNameAlone_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QByteArray>("sent");
        // A click sends two bytes, 0x03 and then the sequence number, so 5 followed by 12 gives 03
        // 05 03 0C. The lengths are spelled out because sequence 0 puts a NUL in the data.
        QTest::newRow("5") << QList<int>{5} << QByteArray("\x03\x05", 2);
        QTest::newRow("5 then 12") << QList<int>{5, 12} << QByteArray("\x03\x05\x03\x0c", 4);
        QTest::newRow("0") << QList<int>{0} << QByteArray("\x03\x00", 2);
        QTest::newRow("15 twice") << QList<int>{15, 15} << QByteArray("\x03\x0f\x03\x0f", 4);
    }
    void aSequenceButtonStartsItAndHighlightsItsNameAlone()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QByteArray, sent);
        Rig r;
        r.d.store.StepCount.fill(0); // no steps stored: the same bytes go
        r.load();
        for (int i : clicks)
            r.player.CommandSequenceEmulation(i);
        QCOMPARE(r.window.sent, sent);
        // Checks the dialog and the player's own record. After 5 then 12 the dialog must show just
        // 12, so starting a sequence has to switch the former highlight off.
        QCOMPARE(r.dialog.highlighted(), QList<int>{clicks.last()});
        QCOMPARE(r.player.highlighted(), clicks.last());
        QVERIFY(r.window.log.isEmpty());
    }

    void withNoPortASequenceButtonOnlyTellsTheUser()
    {
        Rig r;
        r.load();
        r.player.CommandSequenceEmulation(5);
        // The port closes after sequence 5 has started. The click on 12 must then change nothing
        // but the log: 5 stays lit and no byte follows 03 05.
        r.window.portOpen = false;
        r.player.CommandSequenceEmulation(12);
        QCOMPARE(r.window.log, QStringList{"inform Program: No Connection Available!"});
        QCOMPARE(r.dialog.highlighted(), QList<int>{5});
        QCOMPARE(r.window.sent, QByteArray("\x03\x05", 2));
    }

    void stopClearsTheHighlightAndStopsTheBoard_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("port open") << true << QByteArray("\x04", 1);
        QTest::newRow("port closed") << false << QByteArray();
    }
    void stopClearsTheHighlightAndStopsTheBoard()
    {
        QFETCH(bool, portOpen);
        QFETCH(QByteArray, sent);
        Rig r;
        r.load();
        r.player.CommandSequenceEmulation(7);
        // Drops the 03 07 sent by the start, so that what is compared below comes from the stop
        // alone.
        r.window.sent.clear();
        r.window.portOpen = portOpen;
        r.player.CommandStopEmulation();
        QCOMPARE(r.window.sent, sent);
        QVERIFY(r.dialog.highlighted().isEmpty());
        // -1 stands for no highlighted sequence; 0 cannot, since it is a valid sequence number.
        QCOMPARE(r.player.highlighted(), -1);
        QVERIFY(r.window.log.isEmpty()); // no message either way
        QVERIFY(r.player.isLoaded());
    }

    void unloadingStopsTheBoardAndEnablesTheWindow_data()
    {
        // Shares the rows of the stop test because unloading must send the same: one 0x04 with the
        // port open, nothing with it closed. Changing those rows changes both tests.
        stopClearsTheHighlightAndStopsTheBoard_data();
    }
    void unloadingStopsTheBoardAndEnablesTheWindow()
    {
        QFETCH(bool, portOpen);
        QFETCH(QByteArray, sent);
        Rig r;
        r.load();
        r.player.CommandSequenceEmulation(2);
        r.window.sent.clear();
        r.window.portOpen = portOpen;
        r.player.Unload();
        QCOMPARE(r.window.sent, sent);
        QVERIFY(r.dialog.highlighted().isEmpty());
        QCOMPARE(r.window.log, QStringList{"editing on"});
        QVERIFY(!r.player.isLoaded());
        // The log is not cleared in between, so a size of 1 shows that the second call did not
        // enable the window again, and `sent` shows that no second stop byte went out.
        r.player.Unload(); // a second unload has nothing to undo
        QCOMPARE(r.window.sent, sent);
        QCOMPARE(r.window.log.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSequenceEmulation)
#include "tst_sequenceemulation.moc"
