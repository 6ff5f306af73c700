/*
 * Turns the command line into checked options and runs one simulated board on them until the event
 * loop ends. Parsing only reads and checks the arguments; the flash file and the board come later,
 * in runBoard(), which takes the options over and also reports a failed load or start with exit
 * code 1. A signal reaches the loop through a pipe shared at file level, since a handler may do
 * very little itself. Help text is written by hand beside the parser, so a new option has to be
 * added in both places.
 */
#include "board-sim/BoardCli.h"

#include "board-sim/BoardSimulator.h"
#include "board-sim/PortDirectory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace seq::sim {

namespace {

// Read end first, write end second. It is global because a signal handler gets no pointer to data
// of its own; -1 until quitOnSignals() opens it.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // Only write() is called here, because Qt and stdio calls are not allowed inside a signal
    // handler. The result can be ignored: if the pipe is full, bytes are already waiting to wake
    // the loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the board is destroyed and its
// link removed as on a normal exit.
bool quitOnSignals(QCoreApplication &app)
{
    // Non-blocking at both ends: the handler must not hang on a full pipe, and the draining loop
    // below must stop when the pipe is empty. Close-on-exec keeps the pipe out of child programs.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        // Empties the pipe, as several signals may have left a byte each; a byte left over would
        // make the notifier fire again.
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        app.quit();
    });
    // The handlers go in last, when the pipe and its notifier exist. A signal that comes before
    // the loop runs is not lost: its byte waits in the pipe and quits the loop as soon as it
    // starts.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

void out(const QString &line)
{
    // Flushed after each line, so that a log or a program reading through a pipe sees it at once
    // and not when the buffer fills.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

// Stops at the first problem and returns with `error` set; what was read before it stays in the
// result. So "--help --delay x" comes back with both `help` and `error` set, and the caller
// decides which counts.
CliOptions parseCli(const QStringList &arguments)
{
    CliOptions options;
    QCommandLineParser parser;
    // "-verbose" is read as "--verbose", not as a row of one-letter options; for the same reason
    // "-hv" is not "-h -v".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The descriptions are empty here and below because the parser's own help is not used;
    // cliHelp() holds the text.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")}, QString());
    const QCommandLineOption flash(QStringLiteral("flash"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption delay(QStringLiteral("delay"), QString(), QStringLiteral("MS"));
    const QCommandLineOption paced(QStringLiteral("paced"), QString());
    const QCommandLineOption fault(QStringLiteral("fault"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption headless(QStringLiteral("headless"), QString());
    const QCommandLineOption geometry(QStringLiteral("geometry"), QString(),
                                      QStringLiteral("+X+Y"));
    const QCommandLineOption speeds(QStringLiteral("servo-speeds"), QString(),
                                    QStringLiteral("S[,S...]"));
    parser.addOptions(
        {help, verbose, flash, delay, paced, fault, name, headless, geometry, speeds});
    // parse() reports a failure to the caller, where process() would print it and end the program
    // by itself.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    options.help = parser.isSet(help);
    options.verbose = parser.isSet(verbose);
    options.headless = parser.isSet(headless);
    options.board.paced = parser.isSet(paced);
    // An option that was not given reads as an empty string, which loadFlashFile() takes as "no
    // file".
    options.flashFile = parser.value(flash);
    options.board.linkName = parser.value(name);
    if (!parser.positionalArguments().isEmpty()) {
        options.error =
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return options;
    }
    if (parser.isSet(delay)) {
        bool ok = false;
        // Zero is accepted and means no delay; text, a number too large for an int and a negative
        // one are refused.
        options.board.answerDelayMs = parser.value(delay).toInt(&ok);
        if (!ok || options.board.answerDelayMs < 0) {
            options.error = QStringLiteral("--delay needs a number of milliseconds, not \"%1\"")
                                .arg(parser.value(delay));
            return options;
        }
    }
    if (parser.isSet(fault)) {
        // Nothing comes back for an unknown name and for an argument that is malformed or out of
        // range alike, so one message with the whole list serves both.
        const std::optional<FaultSetting> setting = FaultSetting::parse(parser.value(fault));
        if (!setting) {
            options.error =
                QStringLiteral("unknown fault \"%1\"; the faults are:\n  %2")
                    .arg(parser.value(fault), FaultSetting::help().join(QStringLiteral("\n  ")));
            return options;
        }
        options.board.fault = *setting;
    }
    if (parser.isSet(geometry)) {
        options.place = parseGeometry(parser.value(geometry));
        if (!options.place) {
            options.error =
                QStringLiteral("--geometry takes a place such as +40+60 or -0+60, not \"%1\"")
                    .arg(parser.value(geometry));
            return options;
        }
    }
    if (parser.isSet(speeds)) {
        // Zero is outside the accepted range, so a 0 in servoSpeeds can only mean that no speed
        // was given for that channel.
        const std::optional<std::array<double, 12>> read = parseServoSpeeds(parser.value(speeds));
        if (!read) {
            options.error =
                QStringLiteral("--servo-speeds takes 1 to 12 speeds in seconds per "
                               "60 degrees (0.05 .. 1.00), such as 0.15,0.3, not \"%1\"")
                    .arg(parser.value(speeds));
            return options;
        }
        options.servoSpeeds = *read;
    }
    if (options.board.linkName.contains(QLatin1Char('/'))) {
        options.error = QStringLiteral("--name takes a plain name, not a path");
        return options;
    }
    return options;
}

QString cliHelp()
{
    QStringList lines{
        QStringLiteral("Usage: servo-board-sim [options]"),
        QString(),
        QStringLiteral(
            "A virtual servo-controller board behind a pseudo-terminal. It registers itself"),
        QStringLiteral(
            "in the port directory, where Servo Sequencer finds it as one of its \"CommN\""),
        QStringLiteral(
            "entries, and answers like the board: positions, PC control, erase, program,"),
        QStringLiteral("read and playing the sequences of its flash."),
        QString(),
        QStringLiteral("Options:"),
        QStringLiteral("  -h, --help          show this text"),
        QStringLiteral("  -v, --verbose       print every byte received and sent and every event"),
        QStringLiteral(
            "  --flash FILE        start with this flash: the 66-byte header, then the image"),
        QStringLiteral("  --delay MS          wait MS milliseconds before each reply"),
        QStringLiteral("  --paced             move bytes at the real 9600-baud 8N2 rate"),
        QStringLiteral("                      (11 bits, about 1.146 ms a byte, both directions)"),
        QStringLiteral("  --fault NAME[:ARG]  misbehave (see below)"),
        QStringLiteral("  --name NAME         name of the link in the port directory"),
        QStringLiteral(
            "                      (default board-<n>-<pid>, <n> after every running board)"),
        QStringLiteral(
            "  --headless          run without a window (also when there is no display)"),
        QStringLiteral(
            "  --geometry +X+Y     place the window's top left corner at X, Y; -X or -Y"),
        QStringLiteral("                      count from the screen's right or bottom edge"),
        QStringLiteral("  --servo-speeds S[,S...]  seconds per 60 degrees the window's dials turn"),
        QStringLiteral("                      at: one for all channels, or channel 0's, 1's, .."),
        QStringLiteral("                      (default: the editor's timeline speeds, followed"),
        QStringLiteral("                      from its settings file while the board runs)"),
        QString(),
        QStringLiteral("Faults:"),
    };
    // Taken from the fault table, so a fault added there shows up here without a change.
    for (const QString &line : FaultSetting::help())
        lines << QStringLiteral("  ") + line;
    const QString folder = portDirectory();
    lines << QString()
          << QStringLiteral("Port directory: %1")
                 .arg(folder.isEmpty() ? QStringLiteral("none (no runtime folder)") : folder)
          << QString();
    return lines.join(QLatin1Char('\n'));
}

// With no file named, the flash in the options stays as it is and the call succeeds. Only a file
// that cannot be opened is an error; one of an odd size is still used, with warnings, so that
// damaged images can be tried on the board.
bool loadFlashFile(CliOptions &options, QStringList &warnings)
{
    if (options.flashFile.isEmpty())
        return true;
    QFile file(options.flashFile);
    if (!file.open(QIODevice::ReadOnly)) {
        options.error =
            QStringLiteral("cannot read %1: %2").arg(options.flashFile, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    options.board.flash = BoardFlash::fromBytes(bytes);
    const BoardFlash &flash = options.board.flash;
    // The three checks are independent, and one file can raise more than one warning.
    if (bytes.size() < kHeaderBytes)
        warnings << QStringLiteral("%1 is shorter than a header; the rest is taken as zeros")
                        .arg(options.flashFile);
    if (bytes.size() > kHeaderBytes + kFlashCapacity)
        warnings << QStringLiteral("%1 holds more than the flash; only %2 image bytes are kept")
                        .arg(options.flashFile)
                        .arg(kFlashCapacity);
    if (flash.totalBytes() != flash.bytesUsed())
        warnings << QStringLiteral("the header announces %1 image bytes but %2 are stored")
                        .arg(flash.totalBytes())
                        .arg(flash.bytesUsed());
    return true;
}

std::optional<std::array<double, 12>> parseServoSpeeds(const QString &text)
{
    // Empty parts are kept, so "", "0.15," and "0.15,,0.3" each hold a part that is no number and
    // are refused below.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.isEmpty() || parts.size() > 12)
        return std::nullopt;
    std::array<double, 12> speeds{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const double speed = parts[i].trimmed().toDouble(&ok);
        if (!ok || !(speed >= 0.05 && speed <= 1.0))
            return std::nullopt;
        speeds[std::size_t(i)] = speed;
    }
    // "0.3" gives all twelve channels 0.3, while "0.15,0.3" sets channels 0 and 1 and leaves the
    // other ten at 0.
    if (parts.size() == 1)
        speeds.fill(speeds[0]);
    return speeds;
}

std::optional<WindowPlace> parseGeometry(const QString &text)
{
    // The sign is captured apart from the digits because "-0" differs from "+0": "-0+60" gives x 0
    // from the right edge and y 60 from the top. Five digits at most keep toInt() from
    // overflowing.
    static const QRegularExpression re(QStringLiteral("^([+-])(\\d{1,5})([+-])(\\d{1,5})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    WindowPlace place;
    place.fromRight = m.captured(1) == QLatin1String("-");
    place.x = m.captured(2).toInt();
    place.fromBottom = m.captured(3) == QLatin1String("-");
    place.y = m.captured(4).toInt();
    return place;
}

// `argc` is a reference because QCoreApplication keeps one for as long as it lives.
int runHeadless(int &argc, char **argv, CliOptions &options)
{
    QCoreApplication app(argc, argv);
    return runBoard(app, options);
}

int runBoard(QCoreApplication &app, CliOptions &options, const BoardView &view)
{
    QCoreApplication::setApplicationName(QStringLiteral("servo-board-sim"));
    QStringList warnings;
    // Must come before the board is made, since the board is built from options.board.
    if (!loadFlashFile(options, warnings)) {
        std::fprintf(stderr, "servo-board-sim: %s\n", qPrintable(options.error));
        return 1;
    }
    for (const QString &w : warnings)
        std::fprintf(stderr, "servo-board-sim: warning: %s\n", qPrintable(w));
    if (!quitOnSignals(app)) {
        std::fprintf(stderr, "servo-board-sim: cannot catch signals\n");
        return 1;
    }

    // Made after the signal handling is in place and declared in this scope, so that every return
    // from here on destroys it.
    BoardSimulator board(options.board);
    if (options.verbose) {
        const qint64 origin = BoardSimulator::clockNs();
        // Milliseconds since `origin`, right-aligned in ten characters: 1234567 ns prints as
        // "1.235" after five spaces.
        auto stamp = [origin] {
            return QStringLiteral("%1").arg(double(BoardSimulator::clockNs() - origin) / 1e6, 10,
                                            'f', 3);
        };
        QObject::connect(
            &board, &BoardSimulator::bytesReceived, &app,
            [stamp](const QByteArray &b) { out(stamp() + QStringLiteral(" ms  in   ") + hex(b)); });
        QObject::connect(&board, &BoardSimulator::bytesSent, &app, [stamp](const QByteArray &b) {
            out(stamp() + QStringLiteral(" ms  out  ") + hex(b));
        });
        QObject::connect(&board, &BoardSimulator::eventLogged, &app, [stamp](const QString &line) {
            out(stamp() + QStringLiteral(" ms  ") + line);
        });
    }
    // Connected before start(), like the log lines above, so that nothing sent while starting is
    // missed. quit() ends the loop with code 0, so a board that goes away is not a failed run.
    QObject::connect(&board, &BoardSimulator::vanished, &app, [&app] {
        out(QStringLiteral("The board has gone away."));
        app.quit();
    });
    if (!board.start()) {
        std::fprintf(stderr, "servo-board-sim: %s\n", qPrintable(board.errorString()));
        return 1;
    }

    out(QStringLiteral("Virtual board on %1").arg(board.devicePath()));
    // Without a link the board can still be reached by the device path just printed.
    if (!board.linkPath().isEmpty()) {
        const QString name = board.linkPath().section(QLatin1Char('/'), -1);
        const int rank = portRank(name);
        out(QStringLiteral("Link %1").arg(board.linkPath()));
        if (rank >= 1 && rank <= 8)
            out(QStringLiteral("Pick \"Comm%1\" in Servo Sequencer").arg(rank));
        else
            out(QStringLiteral("The link is number %1 in the port directory, beyond \"Comm8\"; "
                               "end other boards to reach it")
                    .arg(rank));
    }
    const BoardFlash &flash = board.flash();
    int steps = 0;
    int sequences = 0;
    for (int i = 0; i < kBoardSequences; ++i) {
        steps += flash.stepCount(i);
        // Adds 1 for a sequence with at least one step; empty sequences are not counted.
        sequences += flash.stepCount(i) > 0;
    }
    out(flash.isErased() ? QStringLiteral("Flash erased")
                         : QStringLiteral("Flash: %1 step%2 in %3 sequence%4, %5 bytes")
                               .arg(steps)
                               .arg(steps == 1 ? "" : "s")
                               .arg(sequences)
                               .arg(sequences == 1 ? "" : "s")
                               .arg(flash.bytesUsed()));
    if (options.board.paced)
        out(QStringLiteral("Paced at 9600 baud 8N2 (%1 us a byte)").arg(kByteTimeNs / 1000));
    if (options.board.answerDelayMs > 0)
        out(QStringLiteral("Answer delay %1 ms").arg(options.board.answerDelayMs));
    if (options.board.fault.kind != Fault::None)
        out(QStringLiteral("Fault: %1").arg(options.board.fault.toString()));
    // Stays null without a view, and also when the view makes nothing; the closing hint then
    // leaves out the window.
    std::unique_ptr<QObject> shown = view ? view(board) : nullptr;
    out(shown ? QStringLiteral("Press Ctrl+C or close the window to end.")
              : QStringLiteral("Press Ctrl+C to end."));
    const int code = app.exec();
    shown.reset(); // the view goes before the board it shows
    if (board.floodBytesSent() > 0)
        out(QStringLiteral("Flooded %1 bytes").arg(board.floodBytesSent()));
    return code;
}

} // namespace seq::sim
