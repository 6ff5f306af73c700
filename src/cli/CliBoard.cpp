/*
 * Runs board transfers and file commands for a console user by giving the session views that print
 * where a window would draw. BoardSession::transfer() clears the flags of the last run, arms the
 * watchdog and calls a flash operation that returns only when its waits have ended; meanwhile the
 * port, the timer and the signal watch call back into the same object through nested event
 * handling. Those callbacks leave their verdicts in timedOut_, eraseRefused_ and the public flags
 * of ConsoleView, and transfer() reads them afterwards to choose between success and an
 * explanation. For file commands the path is put into the dialog first, and the session then asks
 * the dialog for it.
 */
#include "cli/CliBoard.h"

#include "data/SequenceData.h"
#include "files/FileFormat.h"
#include "files/FileTexts.h"
#include "flash/FlashTexts.h"
#include "link/LinkTexts.h"
#include "link/PortMap.h"
#include "link/PortSetup.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace seq::cli {

namespace {

// The outcomes after which a transfer's progress bar ends as done.
bool closesProgress(FlashOutcome::Kind kind)
{
    using Kind = FlashOutcome::Kind;
    return kind == Kind::Programmed || kind == Kind::Read || kind == Kind::Verified;
}

} // namespace

// ---- ConsoleView -----------------------------------------------------------

ConsoleView::ConsoleView(Console &console, Progress &progress)
    : console_(console)
    , progress_(progress)
{
}

void ConsoleView::clearEcho()
{
    // With echo_ empty, the next showEcho() counts as a change whatever it brings, so the same
    // text is noted again after a clear.
    echo_.reset();
}

void ConsoleView::showEcho(const EchoReport &echo)
{
    const bool changed = echo != echo_;
    echo_ = echo;
    // Raised even when the echo repeats, so that a second "Error!" still reaches
    // BoardSession::onEcho(); only the printed note is held back.
    if (onEcho)
        onEcho(echo);
    // The last byte of an unexpected answer is shown as a number; "Error!"
    // (a wrong acknowledge) and "Overflow!" are worth a note.
    if (!changed || echo.kind == EchoReport::Kind::Byte ||
        echo.kind == EchoReport::Kind::WaitingBytes)
        return;
    const QString text = linktext::echoText(echo);
    progress_.close(false);
    console_.note(QStringLiteral("Echo: %1").arg(text));
    console_.event(QStringLiteral("echo"), {{QStringLiteral("text"), text}});
}

void ConsoleView::verifyStarted()
{
    progress_.setOperation(QStringLiteral("verify"));
    // Bytes sent say nothing about whether the board still answers; from here the progress counts
    // bytes read back, so it may restart the watchdog.
    progressCountsArrivals = true;
    verifying = true;
}

void ConsoleView::setProgressVisible(bool visible)
{
    if (visible)
        progress_.show();
    else
        progress_.hide();
}

void ConsoleView::setProgressValue(int value)
{
    // Only a rise counts as an arrival: 40 to 48 raises the callback, a repeated 48 or a fall back
    // to 0 does not. value_ follows in either case, so that the next rise from 0 is seen.
    if (progressCountsArrivals && value > value_ && onBytesArrived)
        onBytesArrived();
    value_ = value;
    progress_.setValue(value);
}

void ConsoleView::setProgressMaximum(int maximum)
{
    progress_.setMaximum(maximum);
}

void ConsoleView::report(const FlashOutcome &outcome)
{
    using Kind = FlashOutcome::Kind;
    // The dropped message does not enter messages_ either; transfer() is left to tell why the
    // command ended.
    if (abandoned && (outcome.kind == Kind::Read || outcome.kind == Kind::Verified))
        return;
    if (outcome.kind == Kind::DurationUnheld)
        unheldTold = true;
    tell(programTitle(), flashtext::message(outcome), outcome.succeeded(),
         closesProgress(outcome.kind));
}

void ConsoleView::report(const LinkReport &report)
{
    tell(programTitle(), linktext::message(report), false);
}

void ConsoleView::inform(const QString &title, const QString &text)
{
    tell(title, text, false);
}

void ConsoleView::tell(const QString &title, const QString &text, bool succeeded,
                       bool closesProgress)
{
    // transfer() compares the length of this list before and after an operation to learn whether
    // anything was told. A message printed but not added here could be followed by "ended without
    // an answer".
    messages_ << text;
    progress_.close(closesProgress);
    console_.message(title, text, !succeeded);
}

bool GivenPath::showSave()
{
    settings().fileName = path;
    return true;
}

bool GivenPath::showOpen()
{
    settings().fileName = path;
    return true;
}

// ---- BoardSession ----------------------------------------------------------

BoardSession::BoardSession(Console &console, int timeoutMs)
    : console_(console)
    , timeoutMs_(timeoutMs)
    , progress_(console, Progress::standardErrorIsTerminal())
    , d_(std::make_unique<Declaration>())
    , view_(console, progress_)
    , session_(*d_, SessionViews{view_, view_, view_, view_, view_.files(), dialog_})
{
    // The deadline is moved only while the watchdog runs: bytes that come outside a transfer must
    // not arm it, since transfer() starts and stops it.
    const auto heard = [this] {
        if (watchdog_.isActive())
            restartWatchdog();
    };
    // The session relays the port's bytes before its receive handler takes
    // them, so that the watchdog hears of them before the handler's own
    // waits run nested in the port's event.
    connect(&session_, &WorkSession::portHeard, this, heard);
    view_.onBytesArrived = heard;
    view_.onEcho = [this](const EchoReport &echo) { onEcho(echo); };
    connect(&watchdog_, &MonotonicTimer::timeout, this, &BoardSession::onTimeout);
    connect(&interrupts_, &InterruptWatch::interrupted, this, [this] {
        // With no operation running there is nothing to abort; the signal still counts, because
        // transfer() and exitStatus() ask for its number.
        if (!session_.flash().isBusy())
            return;
        // A board left in the middle of an image would take the next
        // command as image bytes: programming settles it before it ends.
        const LinkFlags &flags = d_->flags;
        if (flags.FlashProgramming && !flags.FlashErasing)
            console_.note(QStringLiteral("interrupted: the rest of the image goes to the board, "
                                         "then its flash is erased, so that it takes commands "
                                         "again (Ctrl+C again ends at once)"));
        // Set before the abort, because a report raised while the board is being settled must
        // already find the flag.
        view_.abandoned = true;
        session_.flash().abortAndSettle(); // "Abort", the board settled
    });
}

BoardSession::~BoardSession() = default;

bool BoardSession::open(const QString &port)
{
    if (const int entry = entryNumber(port)) {
        const PortPick pick = pickPort(session_.port(), entry);
        if (!pick.opened)
            view_.inform(programTitle(), pick.failure);
        return pick.opened;
    }
    // The port is opened by number, so a resolver that answers whatever number it is asked for
    // with the given path goes in first; the 1 below merely selects it.
    session_.port().setDeviceResolver([port](int) { return port; });
    session_.port().setCommPort(1);
    if (PortInit(session_.port()))
        return true;
    view_.inform(programTitle(),
                 session_.port().heldByAnother()
                     ? linktext::portInUse(port)
                     : QStringLiteral("Cannot open %1: %2").arg(port, session_.port().lastError()));
    return false;
}

namespace {

// Whether a load succeeded; the reader's fault is told in the command line's
// words when the file was opened but refused.
bool loaded(const FileOutcome &outcome, const QString &path, Console &console)
{
    const files::Fault fault = outcome.failure.fault;
    if (fault != files::Fault::None && fault != files::Fault::CannotOpen)
        console.failure(QStringLiteral("%1: %2").arg(path, outcome.failure.describe()));
    return outcome.succeeded();
}

} // namespace

bool BoardSession::loadBuffer(const QString &path)
{
    // The path must be in the dialog before the file command runs, or the one left by an earlier
    // command would be handed over.
    dialog_.path = path;
    return loaded(session_.files().loadBuffer(), path, console_);
}

bool BoardSession::loadConfig(const QString &path)
{
    dialog_.path = path;
    return loaded(session_.files().loadConfig(), path, console_);
}

bool BoardSession::saveBuffer(const QString &path)
{
    dialog_.path = path;
    return session_.files().saveBuffer().succeeded();
}

bool BoardSession::writeBuffer(OutputFile &out)
{
    StepListModel &steps = session_.steps();
    // The list is dealt with before the file is built, because BufferData::from() reads d_->config
    // and d_->store and not the list.
    steps.clearBreakPoints();
    steps.storeShownSequence();
    QString problem;
    const std::optional<QByteArray> bytes =
        files::writeBufferFile(*files::BufferData::from(d_->config, d_->store), &problem);
    if (!bytes) {
        console_.failure(QStringLiteral("Data not saved: %1: %2").arg(out.path(), problem));
        return false;
    }
    if (!out.write(*bytes, console_))
        return false;
    // Told through files(), whose inform() counts as success; the view's own inform() would write
    // the same text as a failure.
    view_.files().inform(filetext::saveTitle(), filetext::dataSaved());
    return true;
}

bool BoardSession::transfer(FlashOutcome (FlashOperations::*operation)(), const QString &name,
                            FlashOutcome::Kind success)
{
    // A signal received before this call keeps the operation from starting at all; exitStatus()
    // then answers with the signal's status.
    if (signalNumber() != 0)
        return false;
    const qsizetype from = view_.messages().size();
    progress_.setOperation(name);
    view_.progressCountsArrivals = operation == &FlashOperations::CommandRead;
    timedOut_ = false;
    eraseRefused_ = false;
    view_.verifying = false;
    view_.abandoned = false;
    view_.unheldTold = false;
    // Armed before the call, since the operation does not return until its nested waits end.
    restartWatchdog();
    const FlashOutcome outcome = (session_.flash().*operation)();
    watchdog_.stop();
    // A lost link ends the waits at once and is told from the event loop,
    // as the window tells it once the click has returned.
    QCoreApplication::processEvents();
    // The outcome's kind is not enough: a read may still end as Read after an abort, and
    // programming may end well although steps below 0 ms went out as 0 ms.
    const bool succeeded = outcome.kind == success && !view_.abandoned && !view_.unheldTold;
    progress_.close(succeeded);
    // A wait that ended early during the read-back ended the verification.
    const QString stage = view_.verifying ? QStringLiteral("verification") : name;
    // The first cause that applies is the only one told here. A signal is named only if the
    // transfer failed, since it may arrive just as the work completes, and the last branch speaks
    // only when no message was added since `from`.
    if (eraseRefused_)
        console_.failure(
            QStringLiteral("the board answered the erase with an error: the %1 was aborted")
                .arg(name));
    else if (timedOut_)
        console_.failure(QStringLiteral("the board sent nothing for %1 s: the %2 was aborted")
                             .arg(timeoutMs_ / 1000.0)
                             .arg(stage));
    else if (signalNumber() != 0 && !succeeded)
        console_.failure(QStringLiteral("interrupted: the %1 was aborted").arg(stage));
    else if (view_.unheldTold && outcome.kind == success)
        console_.failure(QStringLiteral("the board holds 0 ms for the steps below 0 ms: its "
                                        "flash is not what the file says"));
    else if (!succeeded && view_.messages().size() == from)
        console_.failure(QStringLiteral("the %1 ended without an answer").arg(name));
    return succeeded;
}

void BoardSession::restartWatchdog()
{
    // The cast comes before the product: 10000 ms is 10,000,000,000 ns, more than a 32-bit int
    // holds.
    watchdog_.start(MonotonicTimer::nowNs() + qint64(timeoutMs_) * 1'000'000);
}

void BoardSession::onTimeout()
{
    if (!session_.flash().isBusy())
        return;
    timedOut_ = true;
    abandon();
}

void BoardSession::abandon()
{
    view_.abandoned = true;
    session_.flash().abort(); // "Abort"
}

// "Error!" while an erase still waits for its acknowledge: the board refused
// the erase, or answered something else. Its flash cannot be counted on.
void BoardSession::onEcho(const EchoReport &echo)
{
    const LinkFlags &flags = d_->flags;
    if (echo.kind != EchoReport::Kind::Error || !flags.FlashErasing || flags.ReplyDone ||
        !session_.flash().isBusy() || eraseRefused_)
        return;
    // Remembered before the abort, so that a further "Error!" while the waits unwind does not
    // abort a second time.
    eraseRefused_ = true;
    abandon();
}

int BoardSession::exitStatus(bool succeeded) const
{
    // A signal outranks success: SIGINT (2) gives 130 and SIGTERM (15) gives 143 even if the work
    // was completed.
    if (signalNumber() != 0)
        return kExitSignalBase + signalNumber();
    return succeeded ? kExitOk : kExitFailed;
}

int entryNumber(const QString &text)
{
    // Exactly one digit from 1 to 8 is taken: "COMM3" gives 3, while "comm9" and "comm12" give 0.
    // No entry has the number 0, so callers can use the result as a condition.
    static const QRegularExpression entry(QStringLiteral("^comm([1-8])$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = entry.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool isPortArgument(const QString &text)
{
    return entryNumber(text) > 0 || text.contains(QLatin1Char('/'));
}

} // namespace seq::cli
