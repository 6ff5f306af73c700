/*
 * Turns the signals of a running board into what a window can draw. A position change arrives
 * twice: as a number that gives a servo its new target and starts the frame timer, and as a text
 * line that is folded into the log. The timer advances the servos until all rest, then stops. Mode
 * and flash are read from the board at each call, so the board has to outlive this object. Motion
 * is announced apart from all other changes, so frames need not refresh the texts.
 */
#include "board-sim/window/BoardViewModel.h"

#include "board-sim/BoardSimulator.h"
#include "board-sim/PortDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRegularExpression>

#include <algorithm>

namespace seq::sim {

namespace {

// Position messages closer together than this are one burst (all positions of
// a step arrive as one message of up to 24 bytes).
constexpr qint64 kBurstNs = 60'000'000;
// Longest pause between two frames of the dials' animation that counts as
// motion; after a longer one (the program was held up) the dials go on from
// where they were rather than jumping.
constexpr double kLongestTickSeconds = 0.1;
// About 66 frames a second while a servo turns.
constexpr int kTickMs = 15;
// Log lines of the board that are there before the window.
constexpr int kEarlierLines = 20;

// Anchored at both ends, so only a line that is exactly a position message is merged with others;
// a line worded differently is logged as it stands.
const QRegularExpression &positionLine()
{
    static const QRegularExpression re(QStringLiteral("^position ch (\\d+) = (\\d+)$"));
    return re;
}

} // namespace

BoardViewModel::BoardViewModel(BoardSimulator &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
    // The dials begin at the board's present positions instead of turning there from a default.
    for (int c = 0; c < kBoardChannels; ++c)
        m_servos[c].jumpTo(board.position(c));

    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &BoardViewModel::tick);

    connect(&board, &BoardSimulator::positionChanged, this, &BoardViewModel::onPosition);
    connect(&board, &BoardSimulator::eventLogged, this, &BoardViewModel::onEvent);
    connect(&board, &BoardSimulator::bytesReceived, this, &BoardViewModel::onBytes);
    connect(&board, &BoardSimulator::pcControlChanged, this, &BoardViewModel::stateChanged);
    connect(&board, &BoardSimulator::flashChanged, this, &BoardViewModel::stateChanged);
    connect(&board, &BoardSimulator::playingChanged, this, &BoardViewModel::stateChanged);
    connect(&board, &BoardSimulator::stepPlayed, this, &BoardViewModel::stateChanged);

    // Earlier lines take the same path as live ones, so they carry the present time, and positions
    // among them can merge into one entry. Of 50 lines, numbers 30 to 49 are replayed; with 5, the
    // signed difference of -15 is raised to 0.
    const QStringList &earlier = board.eventLog();
    for (qsizetype i = std::max<qsizetype>(0, earlier.size() - kEarlierLines); i < earlier.size();
         ++i)
        onEvent(earlier[i]);

    // The board's link has to be registered by now: without one no watcher is made, and a later
    // link would not be noticed.
    refreshCommEntry();
    watchPortDirectory();
}

BoardViewModel::~BoardViewModel() = default;

// ---- Servos ------------------------------------------------------------------

void BoardViewModel::setServoSpeed(int channel, double secondsPer60Degrees)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (channel < 0 || channel >= kBoardChannels || !(secondsPer60Degrees > 0))
        return;
    m_servos[std::size_t(channel)].setSpeed(ServoSpeed(secondsPer60Degrees));
}

bool BoardViewModel::anyMoving() const
{
    return std::any_of(m_servos.begin(), m_servos.end(),
                       [](const ServoMotion &s) { return s.isMoving(); });
}

void BoardViewModel::advance(double seconds)
{
    for (ServoMotion &servo : m_servos)
        servo.advance(seconds);
    Q_EMIT motionChanged();
}

void BoardViewModel::setAnimated(bool animated)
{
    m_animated = animated;
    if (!animated)
        m_tick.stop();
    else if (anyMoving() && !m_tick.isActive()) {
        // The clock starts afresh, so the time spent stopped does not count as motion. The servos
        // kept their targets and go on towards them.
        m_sinceTick.start();
        m_tick.start();
    }
}

void BoardViewModel::onPosition(int channel, int value)
{
    m_servos.at(channel).setTarget(value);
    // Only an idle timer is started: restarting the clock while it runs would lose the time since
    // the last frame.
    if (m_animated && !m_tick.isActive()) {
        m_sinceTick.start();
        m_tick.start();
    }
    Q_EMIT motionChanged();
}

void BoardViewModel::tick()
{
    // Reads the elapsed milliseconds and restarts the clock in one step: 15 ms gives 0.015 s,
    // while a hold-up of 400 ms counts as 0.1 s.
    const double seconds = std::min(m_sinceTick.restart() / 1000.0, kLongestTickSeconds);
    advance(seconds);
    // With every servo at rest the timer has nothing to do; the next position message starts it
    // again.
    if (!anyMoving())
        m_tick.stop();
}

// ---- Mode --------------------------------------------------------------------

BoardViewModel::Mode BoardViewModel::mode() const
{
    // Playing comes first, so a playing board is shown as such whatever its PC control state.
    if (m_board.playingSequence() >= 0)
        return Mode::Playing;
    return m_board.pcControl() ? Mode::PcControl : Mode::Idle;
}

bool BoardViewModel::pcControl() const
{
    return m_board.pcControl();
}

QString BoardViewModel::modeText() const
{
    switch (mode()) {
    case Mode::Playing: {
        const int sequence = m_board.playingSequence();
        // Steps are numbered from 0, as the editor's "Step N°" numbers them.
        return tr("Playing sequence %1 \u00B7 Step N\u00B0 %2 (%3 steps)")
            .arg(sequence)
            .arg(m_board.playingStep())
            .arg(m_board.flash().stepCount(sequence));
    }
    case Mode::PcControl:
        return tr("PC control on");
    case Mode::Idle:
        break;
    }
    return tr("Idle \u00B7 PC control off");
}

// ---- Flash -------------------------------------------------------------------

int BoardViewModel::flashBytesUsed() const
{
    return m_board.flash().bytesUsed();
}

int BoardViewModel::stepCount(int sequence) const
{
    return m_board.flash().stepCount(sequence);
}

int BoardViewModel::playingSequence() const
{
    return m_board.playingSequence();
}

QString BoardViewModel::flashText() const
{
    const int used = flashBytesUsed();
    return tr("%1 of %2 bytes (%3 %)")
        .arg(used)
        .arg(kFlashCapacity)
        .arg(100.0 * used / kFlashCapacity, 0, 'f', 1);
}

// ---- Link --------------------------------------------------------------------

QString BoardViewModel::devicePath() const
{
    return m_board.devicePath();
}

QString BoardViewModel::linkName() const
{
    return QFileInfo(m_board.linkPath()).fileName();
}

QString BoardViewModel::commText() const
{
    if (m_board.linkPath().isEmpty())
        return tr("Not in the port folder: open %1 directly").arg(devicePath());
    if (m_commEntry >= 1 && m_commEntry <= 8)
        return tr("Pick \"Comm%1\" in Servo Sequencer").arg(m_commEntry);
    return tr("Number %1 in the port folder, beyond \"Comm8\": end other boards").arg(m_commEntry);
}

// The entry is the link's place in the sorted folder: when the board in place 1 ends, this one
// moves from 2 to 1. Links that come or go behind it change nothing, and then no signal is sent.
void BoardViewModel::refreshCommEntry()
{
    const int entry = m_board.linkPath().isEmpty() ? 0 : portRank(linkName());
    if (entry != m_commEntry) {
        m_commEntry = entry;
        Q_EMIT stateChanged();
    }
}

// Boards that start or end before this one move its entry.
void BoardViewModel::watchPortDirectory()
{
    const QString dir = portDirectory();
    if (m_board.linkPath().isEmpty() || !QFileInfo(dir).isDir())
        return;
    m_watcher = new QFileSystemWatcher({dir}, this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &BoardViewModel::refreshCommEntry);
}

// ---- Log ---------------------------------------------------------------------

void BoardViewModel::onBytes(const QByteArray &bytes)
{
    m_bytesIn += bytes.size();
    // With 12 bytes held and 3 new ones, the oldest 3 drop out.
    m_lastBytes = (m_lastBytes + bytes).right(kLastBytes);
    Q_EMIT stateChanged();
}

QString BoardViewModel::lastBytesText() const
{
    if (m_bytesIn == 0)
        return tr("Nothing received yet");
    return tr("Received %1 bytes, the last: %2")
        .arg(m_bytesIn)
        .arg(QString::fromLatin1(m_lastBytes.toHex(' ')));
}

void BoardViewModel::onEvent(const QString &line)
{
    // Monotonic, so setting the wall clock cannot split or join bursts; the wall clock only labels
    // the entries.
    const qint64 now = BoardSimulator::clockNs();
    const QRegularExpressionMatch match = positionLine().match(line);
    if (!match.hasMatch()) {
        // Any other line ends the run, so a later position gets an entry below it and the log
        // keeps its order.
        m_run.open = false;
        m_log.push_back({QTime::currentTime(), line});
    } else {
        const int channel = match.captured(1).toInt();
        const int value = match.captured(2).toInt();
        // A slider being dragged sends one channel again and again; a step
        // sends each channel once, all in a burst.
        const bool sameDrag = m_run.channels == QList<int>{channel};
        // The pause is measured from the latest message, so a burst as a whole may last longer
        // than the limit. Channels 0, 1, 2 arriving 10 ms apart share an entry; another 0 then
        // opens a new one, which keeps two quick steps apart. Once a channel has repeated, the run
        // is a drag and takes no other channel, however soon it comes. A drag has no time limit.
        const bool sameBurst =
            !m_run.drag && now - m_run.lastNs < kBurstNs && !m_run.channels.contains(channel);
        // The test for an empty log guards the access to its last entry below.
        if (!m_run.open || m_log.empty() || !(sameDrag || sameBurst)) {
            m_run = PositionRun{};
            m_run.open = true;
            m_log.push_back({QTime::currentTime(), QString()});
        } else if (sameDrag) {
            m_run.drag = true;
        }
        // Channels stay in order of arrival and appear once each; the test for a gapless row below
        // relies on both.
        if (!m_run.channels.contains(channel))
            m_run.channels << channel;
        m_run.values.at(channel) = value;
        m_run.lastNs = now;
        // One channel: "position ch 3 = 100"; a burst of channels in a row:
        // "positions ch 0..11: 128 100 ..."; any other burst names each channel.
        QString text;
        if (m_run.channels.size() == 1) {
            // Sorted, distinct channels have no gap when their span is one less than their count:
            // 0, 1, 2 span 2 and pass, 0, 2, 3 span 3 and do not.
            text = line;
        } else if (std::is_sorted(m_run.channels.begin(), m_run.channels.end()) &&
                   m_run.channels.last() - m_run.channels.first() == m_run.channels.size() - 1) {
            QStringList values;
            for (int c : m_run.channels)
                values << QString::number(m_run.values.at(c));
            text = tr("positions ch %1..%2: %3")
                       .arg(m_run.channels.first())
                       .arg(m_run.channels.last())
                       .arg(values.join(QLatin1Char(' ')));
        } else {
            QStringList parts;
            for (int c : m_run.channels)
                parts << tr("ch %1 = %2").arg(c).arg(m_run.values.at(c));
            text = tr("positions %1").arg(parts.join(QStringLiteral(", ")));
        }
        // The last entry is this run's own, since any other line would have closed the run. It is
        // rewritten whole and shows the time of the latest message.
        m_log.back() = {QTime::currentTime(), text};
    }
    // Entries leave at the old end, so the open run at the back is not lost.
    while (m_log.size() > std::size_t(kLogEntries))
        m_log.pop_front();
    Q_EMIT stateChanged();
}

QStringList BoardViewModel::logLines(int newest) const
{
    QStringList lines;
    // Compared before subtracting, because the unsigned difference would wrap when fewer lines are
    // held than asked for. With 200 held and 8 wanted, it starts at 192.
    const std::size_t from = m_log.size() > std::size_t(newest) ? m_log.size() - newest : 0;
    for (std::size_t i = from; i < m_log.size(); ++i)
        lines << m_log[i].time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                     m_log[i].text;
    return lines;
}

} // namespace seq::sim
