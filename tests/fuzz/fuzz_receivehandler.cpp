// The receive handler on arbitrary byte streams, in each of its states.
//
// Input: one control byte, then the bytes the board sends.
//   bits 0-1  the state the stream meets: 0 idle, 1 an erase waits for its
//             acknowledge, 2 a programming exchange waits for one, 3 a read
//             waits for its header (then its data)
//   bits 2-3  how many bytes arrive at once: 1, 5, 66 or 4096
//   bit 4     when the stream runs dry during a read's data wait: the user
//             aborts (0) or the link is lost (1)
//   bit 5     the erase stage of programming: both flags set (state 1)
//
// The harness plays the port (MsComm's receive semantics: OnComm once
// RThreshold bytes wait, Input taking up to InputLen bytes, at most
// InBufferSize bytes waiting while the rest is held back) and the waiting
// operation (an acknowledge is taken and the wait goes on; a finished read
// is converted into sequences and puts the port back into the single-byte
// configuration). After every read the staging must be consistent with the
// bytes the handler was given, and a conversion that succeeds must hold
// exactly the records that arrived.

#include "data/Declaration.h"
#include "flash/ReadConversion.h"
#include "link/Commands.h"
#include "link/LinkTexts.h"
#include "link/LinkView.h"
#include "link/MsComm.h"
#include "link/PortInput.h"
#include "link/PortSetup.h"
#include "link/ReceiveHandler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace seq;

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "receivehandler: %s\n", what);
    std::abort();
}

void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

class RecordingView final : public LinkView {
public:
    void showEcho(const EchoReport &report) override { echo = linktext::echoText(report); }
    void clearEcho() override { echo.clear(); }
    void setProgressValue(int value) override { progress = value; }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void report(const LinkReport &report) override
    {
        ++messages;
        lastMessage = linktext::message(report);
    }

    QString echo;
    int progress = 0;
    int progressMaximum = 0;
    int messages = 0;
    QString lastMessage;
};

// Bytes arrive `chunk` at a time: before each receive check of the harness and
// whenever the handler polls the buffer count. When nothing is left to arrive
// while the handler polls, `starved` runs.
class FeedPort final : public PortInput {
public:
    bool PortOpen() const override { return open; }
    int CommEvent() const override { return MsComm::comEvReceive; }
    QByteArray Input() override
    {
        if (!open)
            return {};
        const qsizetype count =
            inputLen > 0 ? std::min<qsizetype>(inputLen, buffer.size()) : buffer.size();
        lastInput = buffer.left(count);
        buffer.remove(0, count);
        return lastInput;
    }
    int InBufferCount() const override
    {
        if (!open)
            return 0;
        if (pending.isEmpty()) {
            if (starved)
                starved();
        } else {
            arrive();
        }
        return open ? int(buffer.size()) : 0;
    }
    void setInputLen(int length) override { inputLen = length; }
    void setRThreshold(int threshold) override { rThreshold = threshold; }

    void arrive() const
    {
        const qsizetype room = kInBufferSize - buffer.size();
        const qsizetype n = std::min({chunk, pending.size(), room});
        buffer += pending.left(n);
        pending.remove(0, n);
    }
    bool due() const { return open && rThreshold > 0 && buffer.size() >= rThreshold; }

    mutable QByteArray pending;
    mutable QByteArray buffer;
    QByteArray lastInput;
    qsizetype chunk = 1;
    int inputLen = 1;
    int rThreshold = 1;
    bool open = true;
    std::function<void()> starved;
};

bool isKnownEcho(const QString &text)
{
    if (text.isEmpty() || text == linktext::echoError() || text == linktext::echoOverflow())
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 && value <= 255 && QString::number(value) == text;
}

// What a read must leave behind, whatever the board sent.
void checkRead(const Declaration &d, const FeedPort &port, const RecordingView &view,
               int messagesBefore)
{
    const ReadStaging &s = d.transfer.readStaging;
    check(d.flags.ReadByteCount >= 0 && d.flags.ReadByteCount <= kFlashCapacity,
          "ReadByteCount out of range");
    check(s.receivedBytes >= 0 && s.receivedBytes <= d.flags.ReadByteCount,
          "received beyond the count");
    check(s.totalBytes >= 0 && s.totalBytes <= 0xFFFF, "total out of range");
    check(view.messages - messagesBefore <= 1, "more than one message for one read");
    if (view.messages > messagesBefore)
        check((view.lastMessage == linktext::flashCorrupted() && !s.headerValid) ||
                  (view.lastMessage.startsWith(linktext::connectionLost({})) && !port.open),
              "unexpected message");
    if (d.flags.ReplyDone)
        check(s.headerValid, "done with a header that failed");
    if (s.headerValid) {
        for (int i = 0; i < kSequences; ++i) {
            check(s.stepCount[i] >= 0, "staged step count");
            check(s.sequenceOffset[i] >= 0, "staged offset");
        }
    }
    if (s.receivedBytes > 0) {
        check(port.lastInput.size() >= s.receivedBytes, "staged more than was taken");
        for (int i = 0; i < s.receivedBytes; ++i)
            check(d.transfer.TransferBuffer[i / kBytesPerStep][i % kBytesPerStep] ==
                      std::uint8_t(port.lastInput[i]),
                  "image byte in the wrong place");
    }
}

// The conversion the read operation makes of a read that ended with its reply.
void checkConversion(const Declaration &d)
{
    auto sequences = std::make_unique<std::array<SequenceRecord, kSequences>>();
    const ReadStaging &s = d.transfer.readStaging;
    const bool countsFit = std::all_of(s.stepCount.begin(), s.stepCount.end(),
                                       [](std::int16_t steps) { return steps <= kSteps; });
    if (!convertReadImage(d.transfer.readStaging, d.transfer.TransferBuffer, *sequences))
        return;
    check(countsFit, "converted a step count above 256");
    int j = 0;
    for (int i = 0; i < kSequences; ++i) {
        for (int k = 0; k < s.stepCount[i]; ++k, ++j) {
            check((j + 1) * kBytesPerStep <= s.receivedBytes, "converted a record not received");
            const StepRecord &record = d.transfer.TransferBuffer[j];
            check((*sequences)[i].StepTime[k] == recordDurationMs(record) &&
                      (*sequences)[i].StepTime[k] >= 0,
                  "duration converted wrongly");
            for (int c = 0; c < kChannels; ++c)
                check((*sequences)[i].position(c, k) == record[c], "position converted wrongly");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    static constexpr qsizetype kChunks[] = {1, 5, kHeaderBytes, 4096};

    auto d = std::make_unique<Declaration>();
    RecordingView view;
    FeedPort port;
    port.pending = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    port.chunk = kChunks[(control >> 2) & 3];
    const bool loseLinkWhenDry = control & 0x10;
    ReceiveHandler handler(d->flags, d->transfer, port, view);

    // The read's data wait yields to the event loop; this keeps every yield
    // from sleeping.
    QTimer keepAwake;
    keepAwake.setInterval(0);

    bool reading = false;
    switch (control & 3) {
    case 1:
        d->flags.FlashErasing = true;
        d->flags.FlashProgramming = bool(control & 0x20);
        break;
    case 2:
        d->flags.FlashProgramming = true;
        break;
    case 3:
        port.inputLen = kHeaderBytes;
        port.rThreshold = kHeaderBytes;
        d->flags.FlashReading = true;
        reading = true;
        keepAwake.start();
        break;
    default:
        break;
    }
    port.starved = [&] {
        if (port.buffer.size() >= d->flags.ReadByteCount)
            return;
        if (loseLinkWhenDry) {
            port.open = false;
            handler.linkLost(QStringLiteral("gone"));
        } else {
            d->flags.AbortRequested = true;
        }
    };

    while (port.open && (!port.pending.isEmpty() || port.due())) {
        port.arrive();
        while (port.due()) {
            const int messagesBefore = view.messages;
            const qsizetype waitingBefore = port.buffer.size();
            const bool idle = !reading && !d->flags.FlashErasing && !d->flags.FlashProgramming;
            handler.OnComm();
            check(isKnownEcho(view.echo), "unknown text in Echo");
            if (reading) {
                checkRead(*d, port, view, messagesBefore);
                if (d->flags.ReplyDone)
                    checkConversion(*d);
                // The read operation ends the read and returns the port to
                // the single-byte configuration.
                reading = false;
                keepAwake.stop();
                d->flags.FlashReading = false;
                d->flags.ReplyDone = false;
                d->flags.AbortRequested = false;
                port.inputLen = 1;
                port.rThreshold = 1;
            } else if (idle) {
                // Everything waiting is taken at once; Echo shows the last byte.
                check(port.buffer.isEmpty() && port.lastInput.size() == waitingBefore,
                      "not all waiting bytes taken");
                check(view.echo == QString::number(std::uint8_t(port.lastInput.back())),
                      "Echo does not show the last byte");
                check(port.inputLen == 1, "not back to the single-byte configuration");
                check(view.messages == messagesBefore, "message outside a read");
            } else {
                check(port.buffer.size() == waitingBefore - 1, "not one byte taken");
                check(view.messages == messagesBefore, "message outside a read");
                // An acknowledge ends one wait; the next one begins.
                d->flags.ReplyDone = false;
            }
        }
    }
    return 0;
}
