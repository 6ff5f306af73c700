/*
 * Drives the flash operations against the virtual board and gathers what is needed to judge them.
 * The fake window stores each call and can run a test's callback in the middle of an operation.
 * fillStore makes the data to program, flashOfStore works out the flash image expected from it,
 * and two UserState objects compared with == show whether an operation left the user's data alone.
 * AbortDriver acts from timers, so it needs a running event loop.
 */
#include "support/FlashRig.h"

#ifdef SERVO_HAVE_BOARD_SIM

namespace seq::test {

void FakeFlashView::setEchoText(const QString &text)
{
    // State and history are updated before the callback runs, so the callback sees the new text.
    // clearEcho also passes here and leaves an empty entry in the history.
    echo = text;
    echoHistory << text;
    if (onEcho)
        onEcho(text);
}

void FakeFlashView::setProgressVisible(bool visible)
{
    progressVisible = visible;
    log << (visible ? QStringLiteral("progress shown") : QStringLiteral("progress hidden"));
}

void FakeFlashView::setProgressValue(int value)
{
    progressValues << value;
    if (onProgress)
        onProgress(value);
}

void FakeFlashView::setAbortEnabled(bool enabled)
{
    abortEnabled = enabled;
    log << (enabled ? QStringLiteral("abort on") : QStringLiteral("abort off"));
}

void FakeFlashView::stopLiveActivity()
{
    log << QStringLiteral("stop live");
}

void FakeFlashView::setTransferBusy(bool value)
{
    busy = value;
    log << (value ? QStringLiteral("busy") : QStringLiteral("idle"));
}

void FakeFlashView::showClearAll()
{
    log << QStringLiteral("clear all");
    sequenceLabel = sequenceLabelText(0);
}

FlashRig::FlashRig(const sim::BoardOptions &options)
    : fixture(options)
{
}

FlashRig::~FlashRig() = default;

bool FlashRig::start(bool openPort)
{
    // The port is tried only once the board runs. With openPort false, success means the board
    // alone is up.
    if (!fixture.start())
        return false;
    return !openPort || fixture.openPort();
}

void fillStore(Declaration &d, StepListModel &list, const QList<int> &counts)
{
    DataInit(d.store);
    // Sequences beyond the end of counts keep what DataInit gave them.
    for (int i = 0; i < kSequences && i < counts.size(); ++i) {
        d.store.StepCount[i] = std::int16_t(counts[i]);
        for (int k = 0; k < counts[i]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                d.store.Sequences[i].position(c, k) =
                    std::uint8_t(0x80 + (i * 7 + k * 3 + c) % 0x7F);
            d.store.Sequences[i].StepTime[k] = std::int16_t(20 * (0x40 + (i + k) % 0x3F));
        }
    }
    OffsetCalc(d.store);
    d.store.CurrentSequence = 0;
    list.reloadShownSequence();
}

sim::BoardFlash flashOfStore(const Declaration &d)
{
    QList<QList<sim::BoardStep>> sequences;
    for (int i = 0; i < kSequences; ++i) {
        QList<sim::BoardStep> steps;
        for (int k = 0; k < d.store.StepCount[i]; ++k) {
            sim::BoardStep step;
            for (int c = 0; c < kChannels; ++c)
                step.positions[c] = d.store.Sequences[i].position(c, k);
            // Back from milliseconds to units of 20, dropping any remainder: 1340 gives 67.
            step.units = std::uint16_t(d.store.Sequences[i].StepTime[k] / 20);
            steps << step;
        }
        // Empty sequences are added too, so that each index stays the sequence's number.
        sequences << steps;
    }
    return sim::BoardFlash::fromSequences(sequences);
}

UserState::UserState(const Declaration &d, const StepListModel &list)
    : stepCount(d.store.StepCount)
    , sequenceOffset(d.store.SequenceOffset)
    , flashBytes(d.store.FlashBytes)
    , currentSequence(d.store.CurrentSequence)
    , sequencesChanged(d.store.SequencesChanged.raw())
    , rows(list.rows())
{
    // Takes the full arrays, so a change in a step beyond StepCount is noticed as well. Durations
    // take more than a byte each, hence sizeof rather than the element count.
    for (const SequenceRecord &s : d.store.Sequences) {
        sequences.append(reinterpret_cast<const char *>(s.Position.data()),
                         qsizetype(s.Position.size()));
        sequences.append(reinterpret_cast<const char *>(s.StepTime.data()),
                         qsizetype(sizeof(s.StepTime)));
    }
    editBuffer = QByteArray(reinterpret_cast<const char *>(d.edit.EditBuffer.data()),
                            qsizetype(sizeof(d.edit.EditBuffer)));
}

// Both timers keep references to ops and view, which must outlive this object. The give-up time
// runs from construction, not from the start of an operation.
AbortDriver::AbortDriver(FlashOperations &ops, const FakeFlashView &view,
                         std::function<bool()> when, int giveUpMs)
{
    poll_.setInterval(2);
    connect(&poll_, &QTimer::timeout, this, [this, &ops, &view, when = std::move(when)] {
        // The condition is asked last, so it runs only while an abort is possible. The flag is set
        // before abort() so that a tick during that call cannot press again.
        if (!pressed && ops.isBusy() && view.abortEnabled && when()) {
            pressed = true;
            ops.abort();
        }
    });
    poll_.start();
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(giveUpMs);
    connect(&giveUp_, &QTimer::timeout, this, [this, &ops] {
        if (ops.isBusy()) {
            hung = true;
            ops.abort();
        }
    });
    giveUp_.start();
}

} // namespace seq::test

#endif // SERVO_HAVE_BOARD_SIM
