/*
 * Lists the ports and sends play, stop and pose commands to the board. Play and stop go through
 * runSequenceCommand(), which builds the window's own SequenceEmulation on two small adapters: one
 * turns its board commands into link bytes, the other stands in for the window and the timer. Pose
 * skips the emulation: poseOf() turns each argument into a channel and a position byte, and
 * LinkChannelOutput sends them. Arguments are checked in full before the port is opened, so a
 * usage error sends nothing. Success of a sending command means that the port was still open at
 * the end, not that the board answered.
 */
#include "cli/CliPorts.h"

#include "cli/CliBoard.h"
#include "cli/CliCommand.h"
#include "controllers/LinkChannelOutput.h"
#include "emulation/SequenceEmulation.h"
#include "emulation/SequenceEmulationViews.h"
#include "emulation/StepTimer.h"
#include "files/SequenceTable.h"
#include "link/BoardCommands.h"
#include "link/Commands.h"
#include "link/EventWait.h"
#include "link/PortMap.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

#include <vector>

namespace seq::cli {

namespace {

// The board's commands over the link, as the window's PC control gives them
// to the sequence emulation.
class LinkBoardCommands final : public BoardCommands {
public:
    // Only a reference is kept, so the session that owns the link must outlive this object.
    explicit LinkBoardCommands(Link &link)
        : link_(link)
    {
    }
    bool PortOpen() const override { return link_.PortOpen(); }
    bool requirePort() override { return link_.requirePort(); }
    void sendByte(std::uint8_t value) override { link_.sendByte(value); }
    // Stopping is a single byte, sent without a check of the port here.
    void CommandStop() override { link_.sendByte(CmdPcControlOff); }

private:
    Link &link_;
};

// No window and no PC emulator: the sequence emulation's start and stop
// only send.
class NoWindow final : public SequenceEmulationWindow, public StepTimer {
public:
    // One object serves as both window and timer. Its getters give fixed answers (toggles off,
    // interval 0, timer disabled) and its setters drop what they are given, so the emulation
    // cannot switch on a state that nobody here would run.
    explicit NoWindow(Messenger &messenger)
        : messenger_(messenger)
    {
    }
    bool pcControlToggle() const override { return false; }
    void setPcControlToggle(bool) override {}
    bool emulatorToggle() const override { return false; }
    void setEmulatorToggle(bool) override {}
    void inform(const QString &title, const QString &text) override
    {
        // The one call that is passed on: what the emulation would show in a message box reaches
        // the user through the session's messenger.
        messenger_.inform(title, text);
    }
    void setEditingEnabled(bool) override {}
    void showSequenceDialog() override {}
    int interval() const override { return 0; }
    void setInterval(int) override {}
    bool enabled() const override { return false; }
    void setEnabled(bool) override {}

private:
    Messenger &messenger_;
};

// Sends one command of the sequence emulation to the board on --port.
// `what` says what was sent.
int runSequenceCommand(const CommandParser &command, const QString &what,
                       const std::function<void(SequenceEmulation &)> &send)
{
    Console console(command.mode());
    BoardSession board(console, command.timeoutMs());
    if (!board.open(command.value(QStringLiteral("port"))))
        return board.exitStatus(false);
    // The emulation is handed the adapters and the session's state, so these are declared before
    // it and are destroyed after it.
    LinkBoardCommands commands(board.link());
    NoWindow window(board.view());
    SequenceEmulation emulation(board.state().store, board.state().config, commands, window,
                                window);
    send(emulation);
    // The port is asked again after sending, because it may have closed since open() succeeded;
    // the command then fails.
    const bool sent = board.port().PortOpen();
    if (sent)
        console.print(QStringLiteral("Sent: ") + what);
    console.event(QStringLiteral("sent"), {{QStringLiteral("command"), what}});
    return board.exitStatus(sent);
}

struct Pose {
    int channel = 0;
    std::uint8_t position = kCentre;
};

// An offset from the centre as the number box under a slider takes it.
constexpr int kLowestOffset = -127;
// With the centre at 128 these limits map to 1 and 255, the same range --raw takes, so position 0
// cannot be asked for.
constexpr int kHighestOffset = 127;

// "CH=POS": a channel 0..11 and its value: an angle with "°" or "deg"
// after it; else a whole number, the offset from the centre, -127 .. 127,
// or with `raw` the position itself, 1 .. 255.
std::optional<Pose> poseOf(const QString &text, bool raw)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    // Text before the "=" must be a channel number in full; "=30" has none and is refused.
    const std::optional<int> channel = wholeNumber(text.left(equals).trimmed(), 0, kChannels - 1);
    if (!channel)
        return std::nullopt;
    QString value = text.mid(equals + 1).trimmed();
    std::optional<std::uint8_t> position;
    // The angle suffixes are tested before `raw`, so "0=-20deg" is an angle with or without --raw.
    // A bare "0=30" depends on the flag: offset 30, position 158, without it, and position 30 with
    // it.
    if (value.endsWith(QLatin1String("deg"), Qt::CaseInsensitive)) {
        value.chop(3);
        position = files::positionOfAngle(value);
    } else if (value.endsWith(QChar(0x00B0))) {
        position = files::positionOfAngle(value);
    } else if (raw) {
        if (const std::optional<int> byte = wholeNumber(value, 1, 255))
            position = std::uint8_t(*byte);
    } else if (whole.match(value).hasMatch()) {
        bool ok = false;
        const int offset = value.toInt(&ok);
        // toInt() returns 0 for digits that overflow an int. Without `ok` such a number would pass
        // the range test and send the servo to its centre.
        if (ok && offset >= kLowestOffset && offset <= kHighestOffset)
            position = std::uint8_t(offset + kCentre);
    }
    // Every refused form ends here with `position` still empty: a bad angle, a number out of
    // range, or text that is no number.
    if (!position)
        return std::nullopt;
    return Pose{*channel, *position};
}

} // namespace

int runListPorts(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("list-ports"), QStringLiteral("[options]"),
                          QStringLiteral("Lists the entries the window's port list offers, "
                                         "Comm1 .. Comm8, with the device each opens now: first "
                                         "the virtual boards that run, then the machine's serial "
                                         "ports."));
    if (const std::optional<int> status = command.parse(arguments, 0, 0))
        return *status;
    Console console(command.mode());
    // The list is taken once, so the lines, tooltips and the count of surplus devices below agree
    // even if a device is plugged in meanwhile.
    const QStringList devices = portDevices();
    for (int n = 1; n <= kCommEntries; ++n) {
        // value() gives an empty string past the end of the list, so entries without a device are
        // still printed.
        const QString device = devices.value(n - 1);
        const QFileInfo info(device);
        // A link is shown with the device behind it. For a dangling link canonicalFilePath() is
        // empty, and "opens" in the event then falls back to the link's own path.
        const QString target = info.isSymLink() ? info.canonicalFilePath() : QString();
        QString line = QStringLiteral("%1  %2").arg(commEntryText(n), portEntryTooltip(n, devices));
        if (!target.isEmpty())
            line += QStringLiteral(" (%1)").arg(target);
        console.print(line);
        console.event(QStringLiteral("port"),
                      {{QStringLiteral("entry"), commEntryText(n)},
                       {QStringLiteral("device"), device},
                       {QStringLiteral("opens"), target.isEmpty() ? device : target}});
    }
    // With 8 entries and 10 devices the note says that 2 more devices are beyond Comm8; with 9 it
    // uses the singular.
    if (devices.size() > kCommEntries)
        console.note(QStringLiteral("%1 more %2 beyond Comm%3 and cannot be picked.")
                         .arg(devices.size() - kCommEntries)
                         .arg(devices.size() - kCommEntries == 1 ? QStringLiteral("device is")
                                                                 : QStringLiteral("devices are"))
                         .arg(kCommEntries));
    return kExitOk;
}

int runPlay(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("play"), QStringLiteral("N --port PORT [options]"),
                          QStringLiteral("Starts sequence N stored in the board's flash, as its "
                                         "button in \"Sequence Emulation\" does."));
    command.addArgument(QStringLiteral("N"), QStringLiteral("The sequence, 0 .. 15."));
    command.addPortOptions(false);
    if (const std::optional<int> status = command.parse(arguments, 1, 1))
        return *status;
    // Checked before the port is opened, so a wrong number is a usage error and not a board
    // failure.
    const std::optional<int> sequence = wholeNumber(command.arguments()[0], 0, kSequences - 1);
    if (!sequence)
        return command.usageError(
            QStringLiteral("the sequence is 0 .. 15, not \"%1\"").arg(command.arguments()[0]));
    // Capturing by reference is sound because the lambda is called before runSequenceCommand()
    // returns.
    return runSequenceCommand(
        command, QStringLiteral("play sequence %1").arg(*sequence),
        [&](SequenceEmulation &emulation) { emulation.CommandSequenceEmulation(*sequence); });
}

int runStop(const QStringList &arguments)
{
    CommandParser command(QStringLiteral("stop"), QStringLiteral("--port PORT [options]"),
                          QStringLiteral("Stops the sequence the board plays, as \"STOP\" in "
                                         "\"Sequence Emulation\" does."));
    command.addPortOptions(false);
    if (const std::optional<int> status = command.parse(arguments, 0, 0))
        return *status;
    return runSequenceCommand(command, QStringLiteral("stop"), [](SequenceEmulation &emulation) {
        emulation.CommandStopEmulation();
    });
}

int runPose(const QStringList &arguments)
{
    CommandParser command(
        QStringLiteral("pose"), QStringLiteral("--port PORT [--raw] [options] CH=POS..."),
        QStringLiteral("Sends servo positions to the board as moving a slider sends them. CH is "
                       "the channel, 0 .. 11. POS is the offset from the centre, -127 .. 127, "
                       "as the number box under a slider takes it (\"0=30\"); or an angle with "
                       "\u00B0 or deg after it, -63.5 .. 63.5 (\"0=-20deg\"); or, with --raw, "
                       "the position itself, 1 .. 255 (128 is the centre)."));
    command.addArgument(QStringLiteral("CH=POS"),
                        QStringLiteral("A channel and its offset, angle or raw position."));
    command.addOption({QStringLiteral("raw"),
                       QStringLiteral("Take a bare number as the position itself, 1 .. 255, "
                                      "not as an offset from the centre.")});
    command.addPortOptions(false);
    // At least one CH=POS is required, and -1 sets no upper limit.
    if (const std::optional<int> status = command.parse(arguments, 1, -1))
        return *status;
    const bool raw = command.isSet(QStringLiteral("raw"));
    // The whole list is parsed before anything is sent, so a mistake in the last argument does not
    // leave the servos half-way through a pose. Order and repeats are kept: a channel named twice
    // is passed on twice.
    std::vector<Pose> poses;
    for (const QString &argument : command.arguments()) {
        const std::optional<Pose> pose = poseOf(argument, raw);
        if (!pose)
            return command.usageError(
                QStringLiteral("\"%1\" is not CH=POS: a channel 0 .. 11, then %2 or an angle "
                               "-63.5 .. 63.5 with \u00B0 or deg")
                    .arg(argument, raw ? QStringLiteral("a position 1 .. 255")
                                       : QStringLiteral("an offset -127 .. 127")));
        poses.push_back(*pose);
    }

    Console console(command.mode());
    BoardSession board(console, command.timeoutMs());
    if (!board.open(command.value(QStringLiteral("port"))))
        return board.exitStatus(false);
    LinkChannelOutput output(board.link());
    for (const Pose &pose : poses) {
        output.sendPosition(pose.channel, pose.position);
        // One position step is half a degree, so the division must be in floating point: 88 gives
        // (88 - 128) / 2.0 = -20, and 129 gives 0.5.
        const double angle = (pose.position - kCentre) / 2.0;
        console.print(QStringLiteral("Sent: channel %1 to %2 (%3\u00B0)")
                          .arg(pose.channel)
                          .arg(pose.position)
                          .arg(angle));
        console.event(QStringLiteral("sent"), {{QStringLiteral("command"), QStringLiteral("pose")},
                                               {QStringLiteral("channel"), pose.channel},
                                               {QStringLiteral("position"), pose.position},
                                               {QStringLiteral("angle"), angle}});
    }
    // Positions given while the line is busy wait for it, as a slider's do.
    EventWait wait;
    // Returning at once would drop the positions still queued. The wait also ends when the port
    // closes, since the queue might then never empty, or when a signal has arrived.
    while (board.link().positions().waiting() > 0 && board.port().PortOpen() &&
           board.signalNumber() == 0)
        wait.yield();
    return board.exitStatus(board.port().PortOpen());
}

} // namespace seq::cli
