// The receive handler in each of its states, over a real pseudo-terminal on
// which the test plays the board.

#include "link/Commands.h"
#include "link/EventWait.h"
#include "link/MsComm.h"
#include "link/PortSetup.h"
#include "link/ReceiveHandler.h"
#include "support/FakeLinkView.h"
#include "support/PtyPort.h"
#include "support/ReplyWait.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <QTimer>

using namespace seq;
using seq::test::FakeLinkView;
using seq::test::PtyPort;
using seq::test::RawPty;
using seq::test::waitForReply;

namespace {

// Sends bytes from the board's end of a pseudo-terminal and checks what the handler makes of them,
// which depends on the flags set beforehand: an echo when idle, an acknowledge while erasing or
// programming, a header and then an image while reading. Each test gets a fresh port, state, view
// and handler from init(). A read test calls startRead() before it sends anything, then compares
// the staged header, the transfer buffer, the flags and the view. Where fillStore() ran first,
// verifyStoreUntouched() shows that the handler only stages data and never commits it to the
// store.
constexpr int kWaitMs = 20000;

// Builds a header through ProgramHeader. The numbers are cast to 16 bits without sign, so 40000
// and 0x8000 pass unchanged and a test can announce sizes and counts the handler must refuse or
// cut. Sequences left out of the arrays get 0.
QByteArray header(int total, const std::array<int, kSequences> &steps = {},
                  const std::array<int, kSequences> &offsets = {})
{
    FlashHeader h;
    h.totalBytes = std::uint16_t(total);
    for (int i = 0; i < kSequences; ++i) {
        h.stepCount[i] = std::uint16_t(steps[i]);
        h.sequenceOffset[i] = std::uint16_t(offsets[i]);
    }
    return ProgramHeader(h);
}

// A pattern that repeats only every 251 bytes, which is no multiple of the 14-byte record, so data
// shifted by a byte or by a record shows up. Byte 15, for example, is 15 * 7 + 3 = 108.
QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) % 251);
    return bytes;
}

} // namespace

class TestReceiveHandler : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PtyPort> fx;
    std::unique_ptr<Declaration> d;
    std::unique_ptr<FakeLinkView> view;
    // Built from the flags, the transfer state, the port and the view, so it is created last and
    // must be the first to go.
    std::unique_ptr<ReceiveHandler> handler;

    // The store as a read must leave it when it does not commit.
    void fillStore()
    {
        d->store.StepCount[0] = 5;
        d->store.StepCount[3] = 7;
        d->store.FlashBytes = 168;
        d->store.SequenceOffset[3] = 70;
        // Marks every record, so that a test can tell a record the handler wrote from one it left
        // alone.
        for (auto &record : d->transfer.TransferBuffer)
            record.fill(0xEE);
    }

    // Compares with the values set by fillStore(), so it means something only in a test that
    // called that first. It does not look at the transfer buffer, which a read may change.
    void verifyStoreUntouched()
    {
        QCOMPARE(d->store.StepCount[0], 5);
        QCOMPARE(d->store.StepCount[3], 7);
        QCOMPARE(d->store.FlashBytes, 168);
        QCOMPARE(d->store.SequenceOffset[3], 70);
    }

    // What the read operation does before it sends CmdRead.
    void startRead()
    {
        // An input length of 0 makes Input() take everything that waits, so a leftover byte cannot
        // be counted as the start of the header.
        fx->port().setInputLen(0);
        fx->port().Input();
        fx->port().setInputLen(kHeaderBytes);
        // The receive event must not come before the whole header waits; with a threshold of 1 the
        // handler would run on its first byte.
        fx->port().setRThreshold(kHeaderBytes);
        fx->port().setInputMode(MsComm::comInputModeBinary);
        // Selects the reading path of the handler. ReplyDone has to be down before the first byte
        // is sent, or the wait for the reply would see an old one.
        d->flags.FlashReading = true;
        d->flags.ReplyDone = false;
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<PtyPort>();
        QVERIFY(fx->isValid());
        QVERIFY(fx->init());
        d = std::make_unique<Declaration>();
        view = std::make_unique<FakeLinkView>();
        handler = std::make_unique<ReceiveHandler>(d->flags, d->transfer, fx->port(), *view);
    }

    void cleanup()
    {
        // The handler goes first because it works on the port, the view and the state released
        // after it.
        handler.reset();
        fx.reset();
        view.reset();
        d.reset();
    }

    void idleByteShownInDecimal_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("echo");
        QTest::newRow("acknowledge") << 0xFF << "255";
        QTest::newRow("A") << 0x41 << "65";
        QTest::newRow("zero") << 0x00 << "0";
        QTest::newRow("seven") << 0x07 << "7";
    }

    void idleByteShownInDecimal()
    {
        QFETCH(int, byte);
        QFETCH(QString, echo);
        fx->pty().send(QByteArray(1, char(byte)));
        QTRY_COMPARE_WITH_TIMEOUT(view->echo, echo, kWaitMs);
        // Not even 0xFF counts as a reply while no operation is running.
        QVERIFY(!d->flags.ReplyDone);
        QCOMPARE(fx->port().InBufferCount(), 0);
    }

    // Bytes that wait together are taken together: Echo shows the last one.
    void idleBytesTakenTogether()
    {
        fx->pty().sendNow(QByteArray("\x01\x02\x03", 3));
        QTRY_COMPARE_WITH_TIMEOUT(view->echo, QString("3"), kWaitMs);
        // One entry in the history shows that the handler ran once for all three bytes and did not
        // echo each of them.
        QCOMPARE(view->echoHistory, QStringList{"3"});
        QCOMPARE(fx->port().InBufferCount(), 0);
        // Taking the whole buffer needs another input length, so the handler must leave it at 1
        // again. The fourth byte then checks that a later receive event still works.
        QCOMPARE(fx->port().InputLen(), 1);
        fx->pty().send(QByteArray(1, '\x04'));
        QTRY_COMPARE_WITH_TIMEOUT(view->echoHistory, (QStringList{"3", "4"}), kWaitMs);
    }

    void acknowledge_data()
    {
        QTest::addColumn<bool>("erasing");
        QTest::addColumn<bool>("programming");
        QTest::addColumn<bool>("reading");
        QTest::newRow("erase") << true << false << false;
        QTest::newRow("program") << false << true << false;
        QTest::newRow("erase stage of programming") << true << true << false;
        // In the last two rows FlashReading is already set while an erase or program is still to
        // be acknowledged. The single byte must then be taken as the acknowledge and not as the
        // beginning of a header.
        QTest::newRow("erase before read") << true << false << true;
        QTest::newRow("program before read") << false << true << true;
    }

    // A wrong byte shows "Error!" and the wait goes on; 0xFF ends it.
    void acknowledge()
    {
        QFETCH(bool, erasing);
        QFETCH(bool, programming);
        QFETCH(bool, reading);
        d->flags.FlashErasing = erasing;
        d->flags.FlashProgramming = programming;
        d->flags.FlashReading = reading;
        fx->pty().send(QByteArray(1, '\0'));
        QTRY_COMPARE_WITH_TIMEOUT(view->echo, QString("Error!"), kWaitMs);
        QVERIFY(!d->flags.ReplyDone);
        fx->pty().send(QByteArray(1, char(0xFF)));
        QTRY_VERIFY_WITH_TIMEOUT(d->flags.ReplyDone, kWaitMs);
        // The closing 0xFF ends the wait without being echoed, so "Error!" stays the only entry.
        QCOMPARE(view->echoHistory, QStringList{"Error!"});
        QCOMPARE(fx->port().RThreshold(), 1);
    }

    void headerOfZeros()
    {
        fillStore();
        // A count left over from an earlier read; the new header has to overwrite it with 0.
        d->transfer.readStaging.stepCount[2] = 9;
        startRead();
        // 30 of the 66 header bytes stay below the threshold, so they must remain in the port's
        // buffer and no reply may be reported. The other 36 complete the header.
        fx->pty().send(QByteArray(30, '\0'));
        QTRY_COMPARE_WITH_TIMEOUT(fx->port().InBufferCount(), 30, kWaitMs);
        QVERIFY(!d->flags.ReplyDone);
        fx->pty().send(QByteArray(36, '\0'));
        // An announced total of 0 means there is no image to wait for, so the header alone
        // completes the read.
        QTRY_VERIFY_WITH_TIMEOUT(d->flags.ReplyDone, kWaitMs);

        QCOMPARE(d->flags.ReadByteCount, 0);
        QVERIFY(d->transfer.readStaging.headerValid);
        QCOMPARE(d->transfer.readStaging.totalBytes, 0);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 0);
        for (int i = 0; i < kSequences; ++i) {
            QCOMPARE(d->transfer.readStaging.stepCount[i], 0);
            QCOMPARE(d->transfer.readStaging.sequenceOffset[i], 0);
        }
        // A threshold of 0 turns receive events off, so once the header is taken further bytes do
        // not call the handler again.
        QCOMPARE(fx->port().RThreshold(), 0);
        QCOMPARE(fx->port().InputLen(), 0);
        QCOMPARE(view->progressMaximum, -1);
        QVERIFY(view->echo.isEmpty());
        verifyStoreUntouched();
    }

    void smallImageGoesToTransferBuffer()
    {
        fillStore();
        startRead();
        std::array<int, kSequences> steps{};
        std::array<int, kSequences> offsets{};
        steps[0] = 1;
        steps[2] = 2;
        // Sequence 0 has one step of 14 bytes, so sequence 2 starts at byte 14, and its two steps
        // end at 42, the announced total.
        offsets[2] = 14;
        const QByteArray data = image(42);
        fx->pty().send(header(42, steps, offsets) + data);
        QVERIFY(waitForReply(d->flags));

        QCOMPARE(d->flags.ReadByteCount, 42);
        // The maximum is the announced total less one, while the value reaches the full count of
        // 42.
        QCOMPARE(view->progressMaximum, 41);
        QCOMPARE(view->progressValue, 42);
        const ReadStaging &s = d->transfer.readStaging;
        QVERIFY(s.headerValid);
        QCOMPARE(s.totalBytes, 42);
        QCOMPARE(s.receivedBytes, 42);
        QCOMPARE(s.stepCount[0], 1);
        QCOMPARE(s.stepCount[2], 2);
        QCOMPARE(s.sequenceOffset[2], 14);
        // The image is cut into records of 14 bytes: byte i lands in record i / 14 at place i %
        // 14.
        for (int i = 0; i < 42; ++i)
            QCOMPARE(d->transfer.TransferBuffer[i / 14][i % 14], std::uint8_t(data[i]));
        // Image byte 15 is record 1, byte 1.
        QCOMPARE(d->transfer.TransferBuffer[1][1], std::uint8_t(data[15]));
        // 42 bytes fill records 0 to 2 exactly, so record 3 must still hold the mark from
        // fillStore().
        QCOMPARE(d->transfer.TransferBuffer[3][0], 0xEE);
        QVERIFY(view->echo.isEmpty());
        QVERIFY(view->messenger.messages.isEmpty());
        verifyStoreUntouched();
    }

    // The image is taken only once all of it waits.
    void waitsForTheWholeImage()
    {
        startRead();
        std::array<int, kSequences> steps{};
        steps[0] = 20;
        const QByteArray data = image(280);
        bool sentRest = false;
        bool doneEarly = false;
        // Runs from inside the handler's wait. The rest is sent only after exactly 100 bytes were
        // reported as waiting, which makes sure that the handler saw an incomplete image; sentRest
        // is checked later so that the test cannot pass without this happening.
        view->onProgress = [&](int waiting) {
            if (waiting == 100 && !sentRest) {
                sentRest = true;
                doneEarly = d->flags.ReplyDone.raw() != 0;
                fx->pty().send(data.mid(100));
            }
        };
        fx->pty().send(header(280, steps) + data.left(100));
        QVERIFY(waitForReply(d->flags));
        QVERIFY(sentRest);
        QVERIFY(!doneEarly);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 280);
        // 280 bytes are 20 records, so the last byte, 279, is record 19, byte 13.
        QCOMPARE(d->transfer.TransferBuffer[19][13], std::uint8_t(data[279]));
    }

    void overflowHeader()
    {
        startRead();
        std::array<int, kSequences> steps{};
        for (int i = 0; i < 9; ++i)
            steps[i] = 238; // 9 * 238 * 14 = 29988
        const QByteArray data = image(30000);
        bool sentRest = false;
        view->onProgress = [&](int waiting) {
            // 24000 bytes are just short of the 24064 that end an overflowing read, so no reply
            // may be there yet. The remaining 6000 carry the count past that limit.
            if (waiting == 24000 && !sentRest) {
                sentRest = true;
                QVERIFY(!d->flags.ReplyDone);
                fx->pty().send(data.mid(24000));
            }
        };
        fx->pty().send(header(30000, steps) + data.left(24000));
        QVERIFY(waitForReply(d->flags));

        // The progress range follows the announced total, although fewer bytes will be kept.
        QCOMPARE(view->progressMaximum, 29999);
        QCOMPARE(view->echo, QString("Overflow!"));
        QVERIFY(sentRest);
        // Only as much as the flash holds is kept: 24064 of the 30000 bytes, while totalBytes
        // still tells what the header claimed.
        QCOMPARE(d->flags.ReadByteCount, 24064);
        QCOMPARE(d->transfer.readStaging.totalBytes, 30000);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 24064);
        QVERIFY(d->transfer.readStaging.headerValid);
        // 24064 is 1718 * 14 + 12, so record 1718 gets only 12 bytes. Its byte 11 is the last one
        // of the image and byte 12 is 0.
        QCOMPARE(d->transfer.TransferBuffer[1718][11], std::uint8_t(data[24063]));
        QCOMPARE(d->transfer.TransferBuffer[1718][12], 0);
    }

    // With "Overflow!" shown, an abort keeps what has arrived.
    void overflowCompletedByAbort()
    {
        startRead();
        const QByteArray data = image(1000);
        view->onProgress = [&](int waiting) {
            // The board announced 40000 bytes but sends 1000, so the wait can end only through
            // this abort.
            if (waiting == 1000)
                d->flags.AbortRequested = true;
        };
        fx->pty().send(header(40000) + data);
        QTRY_VERIFY_WITH_TIMEOUT(d->flags.ReplyDone, kWaitMs);
        QCOMPARE(d->flags.ReadByteCount, 1000);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 1000);
        // Byte 999 is 71 * 14 + 5, the last one that arrived before the abort.
        QCOMPARE(d->transfer.TransferBuffer[71][5], std::uint8_t(data[999]));
        QVERIFY(d->flags.AbortRequested); // left for the read operation's abort path
    }

    void overflowFlagFollowsEcho_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("firstSteps"); // the step count of sequence 0
        QTest::addColumn<QStringList>("echo");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<bool>("keptWhatArrived"); // an abort of the image wait ends the read
        QTest::newRow("more than the flash")
            << 40000 << 3 << QStringList{"Overflow!"} << true << true;
        // The header is refused after the overflow was shown: Echo says
        // "Error!", and the overflow is over with it.
        QTest::newRow("more than the flash, then a field too large")
            << 40000 << 0x8000 << QStringList{"Overflow!", "Error!"} << false << false;
        QTest::newRow("within the flash") << 280 << 3 << QStringList{} << false << false;
    }

    // LinkFlags::ReadOverflow holds from a header announcing more than the
    // flash holds until the next report in Echo.
    void overflowFlagFollowsEcho()
    {
        QFETCH(int, total);
        QFETCH(int, firstSteps);
        QFETCH(QStringList, echo);
        QFETCH(bool, overflow);
        QFETCH(bool, keptWhatArrived);
        // The third row depends on this: a header that fits must clear the flag, not merely leave
        // it unset.
        d->flags.ReadOverflow = true; // left from before: each header decides anew
        startRead();
        bool overflowWhileWaiting = false;
        view->onProgress = [&](int waiting) {
            // Holds the abort back until all ten image bytes wait. The flag is sampled just before
            // it, while the handler is still in its image wait.
            if (waiting < 10)
                return;
            overflowWhileWaiting = d->flags.ReadOverflow;
            d->flags.AbortRequested = true;
        };
        fx->pty().send(header(total, {firstSteps}) + image(10));
        QTRY_COMPARE_WITH_TIMEOUT(view->progressMaximum, total - 1, kWaitMs);
        // A refused header never gets to the image wait, so no abort is requested in that row. The
        // rows that expect an echo therefore pass here without one, and only the row with a
        // fitting header has to wait for it.
        QTRY_VERIFY_WITH_TIMEOUT(d->flags.AbortRequested || !echo.isEmpty(), kWaitMs);
        QCOMPARE(view->echoHistory, echo);
        QCOMPARE(d->flags.ReadOverflow, overflow);
        QCOMPARE(overflowWhileWaiting, overflow);
        // The same abort has two results: after an overflow the read counts as replied, and with a
        // total that fits it does not.
        QCOMPARE(bool(d->flags.ReplyDone), keptWhatArrived);
    }

    // The counterpart of overflowCompletedByAbort(): with a total that fits, 100 of 280 bytes are
    // an incomplete image, so an abort must leave the staging count at 0 and the transfer buffer
    // as it was.
    void abortWithoutOverflowKeepsNothing()
    {
        fillStore();
        startRead();
        view->onProgress = [&](int waiting) {
            if (waiting == 100)
                d->flags.AbortRequested = true;
        };
        fx->pty().send(header(280) + image(100));
        QVERIFY(!waitForReply(d->flags));
        QVERIFY(!d->flags.ReplyDone);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 0);
        QCOMPARE(d->transfer.TransferBuffer[0][0], 0xEE);
        QVERIFY(view->messenger.messages.isEmpty());
        verifyStoreUntouched();
    }

    void corruptHeader_data()
    {
        QTest::addColumn<int>("field"); // byte offset of the bad 16-bit field
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stagedSequences"); // sequences fully staged before it
        // The header starts with the 2-byte total, followed by 4 bytes for each sequence: the step
        // count at 2 + 4 * i and the offset at 4 + 4 * i. The count of sequence 3 is thus at byte
        // 14 and the offset of sequence 6 at byte 28.
        QTest::newRow("step count of sequence 3 high byte 0x80") << 2 + 4 * 3 << 0x8000 << 3;
        QTest::newRow("step count 0xFFFF") << 2 + 4 * 0 << 0xFFFF << 0;
        QTest::newRow("offset of sequence 6 0x8000") << 4 + 4 * 6 << 0x8000 << 6;
    }

    void corruptHeader()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        QFETCH(int, stagedSequences);
        fillStore();
        startRead();
        std::array<int, kSequences> steps{};
        std::array<int, kSequences> offsets{};
        // One step for each sequence, 14 bytes apart, gives a consistent header for 224 bytes, so
        // the field patched below is the only thing wrong with it.
        steps.fill(1);
        for (int i = 0; i < kSequences; ++i)
            offsets[i] = 14 * i;
        QByteArray h = header(224, steps, offsets);
        // The fields are sent high byte first: 0x8000 becomes 0x80 followed by 0x00.
        h[field] = char(value / 256);
        h[field + 1] = char(value % 256);
        int messagesSeen = 0;
        // The handler reports the corrupt header but sets no ReplyDone, so the abort requested
        // here is what ends waitForReply() below.
        view->messenger.onMessage = [&](const auto &) {
            ++messagesSeen;
            d->flags.AbortRequested = true; // the user aborts the read afterwards
        };
        fx->pty().send(h + image(224));
        QVERIFY(!waitForReply(d->flags));

        QCOMPARE(messagesSeen, 1);
        QCOMPARE(view->messenger.messages[0].title, QString("Program"));
        QCOMPARE(view->messenger.messages[0].text,
                 QString("Impossible to Load Sequences! Flash memory corrupted."));
        QCOMPARE(view->echo, QString("Error!"));
        QVERIFY(!d->flags.ReplyDone);
        QVERIFY(!d->transfer.readStaging.headerValid);
        for (int i = 0; i < stagedSequences; ++i)
            QCOMPARE(d->transfer.readStaging.stepCount[i], 1);
        // Starts one past the bad sequence, whose own count is left unchecked: when the offset is
        // the bad field, the count before it was valid. The sequences after it must show 0.
        for (int i = stagedSequences + 1; i < kSequences; ++i)
            QCOMPARE(d->transfer.readStaging.stepCount[i], 0);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 0);
        QCOMPARE(d->transfer.TransferBuffer[0][0], 0xEE);
        // Receive events stay off after the refusal, so the 224 image bytes behind the header are
        // not taken for another header.
        QCOMPARE(fx->port().RThreshold(), 0);
        verifyStoreUntouched();
    }

    // A step count above 256 fits its field: the header is staged as it came
    // and the read ends with its reply; the conversion refuses the count.
    void largeStepCountIsNoCorruptHeader_data()
    {
        QTest::addColumn<int>("steps");
        QTest::newRow("257") << 257;
        // The largest count accepted; one more is 0x8000, which corruptHeader() expects to be
        // refused.
        QTest::newRow("32767") << 32767;
    }

    void largeStepCountIsNoCorruptHeader()
    {
        QFETCH(int, steps);
        fillStore();
        startRead();
        std::array<int, kSequences> counts{};
        counts[0] = 1;
        counts[5] = steps;
        // Were it taken for a corrupt header, the user would abort the read.
        view->messenger.onMessage = [&](const auto &) { d->flags.AbortRequested = true; };
        // The total of 28 bytes does not match the counts, since 257 steps alone would need 3598.
        // The handler must not compare them: it stages the header and waits for just the 28 bytes.
        fx->pty().send(header(28, counts) + image(28));
        QVERIFY(waitForReply(d->flags));

        QVERIFY(view->messenger.messages.isEmpty());
        QVERIFY(view->echo.isEmpty());
        QVERIFY(d->transfer.readStaging.headerValid);
        QCOMPARE(d->transfer.readStaging.stepCount[5], steps);
        QCOMPARE(d->transfer.readStaging.receivedBytes, 28);
        verifyStoreUntouched();
    }

    void linkLostDuringTheImageWait()
    {
        fillStore();
        startRead();
        // Cuts the line from inside the image wait, once 100 of the 280 bytes are there. The
        // handler must notice the loss while it waits, as the remaining bytes will never come.
        view->onProgress = [&](int waiting) {
            if (waiting == 100)
                fx->pty().hangUp();
        };
        fx->pty().send(header(280) + image(100));
        QVERIFY(!waitForReply(d->flags)); // ends through the abort path
        QVERIFY(!d->flags.ReplyDone);
        QVERIFY(d->flags.AbortRequested);
        QVERIFY(!fx->port().PortOpen());
        // Gives a second report of the same loss time to appear before the messages are counted.
        QTest::qWait(100);
        QCOMPARE(view->messenger.messages.size(), 1);
        QCOMPARE(view->messenger.messages[0].title, QString("Program"));
        QVERIFY(view->messenger.messages[0].text.startsWith("Connection lost: "));
        QCOMPARE(d->transfer.readStaging.receivedBytes, 0);
        verifyStoreUntouched();
    }

    void linkLostDuringAnAcknowledgeWait()
    {
        d->flags.FlashErasing = true;
        // Fires while waitForReply() runs the event loop. No byte is ever sent, so only the loss
        // can end this wait.
        QTimer::singleShot(20, &fx->pty(), &RawPty::hangUp);
        QVERIFY(!waitForReply(d->flags));
        QVERIFY(d->flags.AbortRequested);
        QTest::qWait(100);
        QCOMPARE(view->messenger.messages.size(), 1);
        QVERIFY(view->messenger.messages[0].text.startsWith("Connection lost: "));
    }

    void linkLostWhileIdle()
    {
        QSignalSpy lost(&fx->port(), &MsComm::linkLost);
        fx->pty().hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(view->messenger.messages.size(), 1, kWaitMs);
        // With no operation running there is nothing to abort, so the loss is reported without
        // raising the flag.
        QVERIFY(!d->flags.AbortRequested);
        QTest::qWait(100);
        QCOMPARE(view->messenger.messages.size(), 1);
        QCOMPARE(lost.size(), 1);
        // The device's node is gone with it, whatever the last read reported.
        const QString reason = lost.at(0).at(0).toString();
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QCOMPARE(view->messenger.messages[0].text,
                 "Connection lost: the device was disconnected (" + reason + ")");
    }

    void lossWithoutAReasonSaysWhatHappened()
    {
        // Calls the handler directly, without a real loss, to pass an empty reason. The message
        // must then end without the parentheses that otherwise hold the reason.
        handler->linkLost(QString());
        QCOMPARE(view->messenger.messages.size(), 1);
        QCOMPARE(view->messenger.messages[0].text,
                 QString("Connection lost: the device was disconnected"));
    }
};

QTEST_GUILESS_MAIN(TestReceiveHandler)
#include "tst_receivehandler.moc"
