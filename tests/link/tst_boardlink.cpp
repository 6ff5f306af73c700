// The link against the virtual board: the board's entry in the selector,
// commands reaching it, an acknowledged erase, a read into the staging, and
// the board going away in the middle of a read.

#include "support/BoardFixture.h"

#include <QTest>

#include <cerrno>
#include <cstring>

#ifdef SERVO_HAVE_BOARD_SIM

#include "board-sim/PortDirectory.h"
#include "link/Commands.h"
#include "link/EventWait.h"
#include "link/Link.h"
#include "link/PortMap.h"
#include "link/ReceiveHandler.h"
#include "support/FakeLinkView.h"
#include "support/ReplyWait.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace seq;
using seq::test::BoardFixture;
using seq::test::FakeLinkView;
using seq::test::RecordingMessenger;
using seq::test::waitForReply;

namespace {

// An upper limit, not a delay: the waits that use it return as soon as their condition holds, so a
// high value costs time only when a test fails.
constexpr int kWaitMs = 20000;

// Builds a flash image with one sequence per entry of counts, the entry being its number of steps;
// a 0 gives an empty sequence. Position values depend on sequence, step and channel, so a byte
// that lands in the wrong place tends to show: sequence 2, step 1, channel 3 holds 1 + 62 + 5 + 3
// = 71. Long sequences run past 255 and wrap in the cast, which is harmless for test data.
sim::BoardFlash flashOf(const QList<int> &counts)
{
    QList<QList<sim::BoardStep>> sequences;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        QList<sim::BoardStep> steps;
        for (int k = 0; k < counts[i]; ++k) {
            sim::BoardStep step;
            for (int c = 0; c < kChannels; ++c)
                step.positions[c] = std::uint8_t(1 + i * 31 + k * 5 + c);
            // Durations grow by 50 units a step, so step 0 holds 50 and step 2 holds 150. The
            // 16-bit field has room up to step 1309 (65500 units).
            step.units = std::uint16_t(50 * (k + 1));
            steps << step;
        }
        sequences << steps;
    }
    return sim::BoardFlash::fromSequences(sequences);
}

} // namespace

// Runs the real Link and ReceiveHandler against a simulated board on one port. Link carries
// commands out, ReceiveHandler takes the replies in and records them in the Declaration's flags
// and transfer data, and the tests compare those with what the simulator saw. Each test calls
// startFixture itself, because the board's options have to be settled before it starts.
class TestBoardLink : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BoardFixture> fixture;
    std::unique_ptr<Declaration> d;
    std::unique_ptr<FakeLinkView> view;
    std::unique_ptr<RecordingMessenger> messenger;
    std::unique_ptr<Link> link;
    std::unique_ptr<ReceiveHandler> handler;

    // The board has to be running before the port can be opened on it, and the link and handler
    // are built last because they are given that port. The link gets its own messenger, separate
    // from the one inside the view, so a test can tell which of the two reported something.
    void startFixture(const sim::BoardOptions &options = {})
    {
        fixture = std::make_unique<BoardFixture>(options);
        QVERIFY(fixture->start());
        QVERIFY(fixture->openPort());
        d = std::make_unique<Declaration>();
        view = std::make_unique<FakeLinkView>();
        messenger = std::make_unique<RecordingMessenger>();
        link = std::make_unique<Link>(fixture->port(), *messenger);
        handler = std::make_unique<ReceiveHandler>(d->flags, d->transfer, fixture->port(), *view);
    }

    // Puts port and flags in the state a read expects, then sends the command. An input length of
    // 0 makes Input take all that waits, so stale bytes are not counted as part of the header.
    // Length and threshold then go to the 66 header bytes, so the first receive event comes once a
    // whole header is there. The flags are set before the send so that the reply finds them in
    // place.
    void startRead()
    {
        MsComm &port = fixture->port();
        port.setInputLen(0);
        port.Input();
        port.setInputLen(kHeaderBytes);
        port.setRThreshold(kHeaderBytes);
        d->flags.FlashReading = true;
        d->flags.ReplyDone = false;
        QVERIFY(link->sendByte(CmdRead));
    }

private Q_SLOTS:
    // The handler and the link go before the fixture because both were built on its port. The
    // remaining members stay until the next startFixture replaces them.
    void cleanup()
    {
        handler.reset();
        link.reset();
        fixture.reset();
    }

    void boardIsTheFirstEntry()
    {
        startFixture();
        QCOMPARE(fixture->commPort(), 1);
        QCOMPARE(portEntryTooltip(1), fixture->board().linkPath());
        QVERIFY(fixture->port().PortOpen());
    }

    // The entry a board announces for itself is the entry that opens it.
    void entriesMatchTheBoardsOwnRanking()
    {
        sim::BoardOptions options;
        options.linkName = "zz-board";
        startFixture(options);
        QList<std::shared_ptr<sim::BoardSimulator>> others;
        for (const char *name : {"aa-board", "Mm-board", "b-board"}) {
            sim::BoardOptions more;
            more.linkName = name;
            others << std::make_shared<sim::BoardSimulator>(more);
            QVERIFY(others.last()->start());
        }
        // The fixture owns this board, so the shared pointer gets a deleter that does nothing; a
        // normal one would delete the board a second time.
        others << std::shared_ptr<sim::BoardSimulator>(&fixture->board(), [](auto *) {});
        for (const auto &board : others) {
            const QString name = QFileInfo(board->linkPath()).fileName();
            const int rank = sim::portRank(name);
            // Four boards are running, so the ranks have to fall in 1 to 4.
            QVERIFY(rank >= 1 && rank <= 4);
            QCOMPARE(deviceForPort(rank), board->linkPath());
        }
    }

    void commandsReachTheBoard()
    {
        startFixture();
        sim::BoardSimulator &board = fixture->board();
        QVERIFY(link->sendByte(CmdPcControlOn));
        // The sends return before the board has handled the bytes, so its state is polled while
        // the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(board.pcControl(), kWaitMs);
        QVERIFY(link->sendPosition(3, 0x90));
        QVERIFY(link->sendPosition(9, 0x41));
        std::array<std::uint8_t, kChannels> p{};
        p.fill(0x70);
        // With a count of 5 this covers channels 0 to 4. It overwrites the 0x90 sent to channel 3
        // and leaves channel 9 at 0x41, which the checks below rely on.
        QVERIFY(link->sendAllPositions(p, 5));
        QVERIFY(link->sendByte(CmdPcControlOff));
        // The off command is the last byte sent. Once the board has acted on it, the bytes before
        // it have been handled too, and the positions can be compared without further waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!board.pcControl(), kWaitMs);
        QCOMPARE(board.position(9), 0x41);
        QCOMPARE(board.position(3), 0x70);
        QCOMPARE(board.position(4), 0x70);
        // The stream in order: 01 for control on, 0b 90 and 29 41 for the single positions, five
        // code and value pairs from 08 70 to 0c 70, and 00 for control off, 16 bytes in all.
        QCOMPARE(board.receivedBytes(), QByteArray::fromHex("010b902941087009700a700b700c7000"));
        QCOMPARE(board.unexpectedByteCount(), 0);
    }

    // The erasing flag is raised before the command goes out, so the reply is taken as the end of
    // the erase. The empty echo shows that the acknowledging byte was not passed on to the view as
    // ordinary input.
    void eraseIsAcknowledged()
    {
        startFixture();
        d->flags.FlashErasing = true;
        QVERIFY(link->sendByte(CmdErase));
        QVERIFY(waitForReply(d->flags));
        QVERIFY(view->echo.isEmpty());
        QVERIFY(fixture->board().flash().isErased());
    }

    void readGoesToTheStaging()
    {
        sim::BoardOptions options;
        // Five steps of 14 bytes make 70 bytes. The empty sequence in the middle checks that
        // sequence 2 starts right after the two steps of sequence 0, at 2 * 14 = 28.
        options.flash = flashOf({2, 0, 3});
        startFixture(options);
        startRead();
        QVERIFY(waitForReply(d->flags));

        const ReadStaging &s = d->transfer.readStaging;
        QVERIFY(s.headerValid);
        QCOMPARE(s.totalBytes, 70);
        QCOMPARE(s.receivedBytes, 70);
        QCOMPARE(s.stepCount[0], 2);
        QCOMPARE(s.stepCount[1], 0);
        QCOMPARE(s.stepCount[2], 3);
        QCOMPARE(s.sequenceOffset[2], 28);
        QCOMPARE(d->flags.ReadByteCount, 70);
        const QByteArray image = options.flash.image();
        // The buffer has one row per 14-byte step, so image byte 30 is found in row 2, column 2.
        for (int i = 0; i < 70; ++i)
            QCOMPARE(d->transfer.TransferBuffer[i / 14][i % 14], std::uint8_t(image[i]));
        // The maximum is the index of the last byte, 70 - 1, not the count.
        QCOMPARE(view->progressMaximum, 69);
        QCOMPARE(d->store.StepCount[0], 0); // the store waits for the read to commit
        QCOMPARE(d->store.FlashBytes, 0);
    }

    void boardGoingAwayEndsTheRead()
    {
        sim::BoardOptions options;
        // 400 steps of 14 bytes give an image of 5600 bytes, a long transfer for the fault to
        // interrupt.
        options.flash = flashOf({200, 200});
        options.fault = {sim::Fault::VanishMidTransfer, 1000};
        startFixture(options);
        // The spy is attached before the read starts, so the loss cannot slip by unrecorded.
        QSignalSpy lost(&fixture->port(), &MsComm::linkLost);
        startRead();
        QVERIFY(!waitForReply(d->flags));
        QVERIFY(d->flags.AbortRequested);
        QVERIFY(!fixture->port().PortOpen());
        // Leaves time for a second message to turn up, so that the count of one means something.
        QTest::qWait(100);
        QCOMPARE(view->messenger.messages.size(), 1);
        QCOMPARE(view->messenger.messages[0].title, QString("Program"));
        // What happened in words, the system's reason after it.
        QCOMPARE(lost.size(), 1);
        // The device's node is gone with it, whatever the last read reported.
        const QString reason = lost.at(0).at(0).toString();
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QCOMPARE(view->messenger.messages[0].text,
                 "Connection lost: the device was disconnected (" + reason + ")");
        // An interrupted read leaves no partial count behind in the staging.
        QCOMPARE(d->transfer.readStaging.receivedBytes, 0);
        // Senders are silent now; the guarded ones say there is no connection.
        QVERIFY(!link->sendByte(CmdPcControlOff));
        // sendByte just returns false on a lost port, while requirePort also tells the user. Its
        // text goes to the link's own messenger, so the single entry there comes from this call
        // and not from the loss.
        QVERIFY(!link->requirePort());
        QCOMPARE(messenger->texts(), QStringList{"No Connection Available!"});
    }
};

#else

// Has the same name as the full class, so the main macro below fits either build and the run
// reports a skip instead of a missing test.
class TestBoardLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

// Supplies a main with a core application, whose event loop the port and the polling waits need,
// but no display. The moc file is included after it because the Q_OBJECT class is defined in this
// source file rather than in a header.
QTEST_GUILESS_MAIN(TestBoardLink)
#include "tst_boardlink.moc"
