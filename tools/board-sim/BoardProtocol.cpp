// What the board does with the bytes it receives: its command set, the program
// and read exchanges, and playing a sequence from its flash.

#include "board-sim/BoardSimulator.h"

#include <algorithm>
#include <array>

namespace seq::sim {

namespace {

constexpr std::uint8_t kPcControlOff = 0x00;
constexpr std::uint8_t kPcControlOn = 0x01;
constexpr std::uint8_t kProgram = 0x02;
constexpr std::uint8_t kPlaySequence = 0x03;
constexpr std::uint8_t kStopSequence = 0x04;
constexpr std::uint8_t kRead = 0x06;
constexpr std::uint8_t kErase = 0x07;
constexpr std::uint8_t kReset = 0x11;
constexpr std::uint8_t kAck = 0xFF;
constexpr int kBlockBytes = 256;       // an acknowledge after every 256th image byte
constexpr qint64 kUnitNs = 20'000'000; // step durations count in 20 ms
constexpr qint64 kShortestHoldNs = 1'000'000;

// Channel c is addressed by 8 + c for c = 0..7 and by 32 + c for c = 8..11.
int channelOf(std::uint8_t code)
{
    if (code >= 0x08 && code <= 0x0F)
        return code - 8;
    if (code >= 0x28 && code <= 0x2B)
        return code - 32;
    return -1;
}

} // namespace

void BoardSimulator::consume(std::uint8_t byte)
{
    switch (m_rx) {
    case RxState::Idle:
        command(byte);
        break;
    case RxState::Position:
        m_rx = RxState::Idle;
        setPosition(m_rxChannel, byte);
        break;
    case RxState::PlayIndex:
        m_rx = RxState::Idle;
        if (byte < kBoardSequences)
            play(byte);
        else
            unexpected(byte);
        break;
    case RxState::ProgramHeader:
    case RxState::ProgramImage:
        programByte(byte);
        break;
    }
}

void BoardSimulator::command(std::uint8_t byte)
{
    if (const int channel = channelOf(byte); channel >= 0) {
        m_rxChannel = channel;
        m_rx = RxState::Position;
        return;
    }
    switch (byte) {
    case kPcControlOff:
        setPcControl(false);
        break;
    case kPcControlOn:
        setPcControl(true);
        break;
    case kProgram:
        stopPlaying(true);
        m_rx = RxState::ProgramHeader;
        m_programData.clear();
        m_programTotal = 0;
        m_programAcks = 0;
        m_transferBytes = 0;
        midTransfer();
        break;
    case kPlaySequence:
        m_rx = RxState::PlayIndex;
        break;
    case kStopSequence:
        logEvent(tr("stop"));
        stopPlaying(false);
        break;
    case kRead:
        answerRead();
        break;
    case kErase:
        erase();
        break;
    case kReset:
        reset(tr("reset"));
        break;
    default:
        unexpected(byte);
        break;
    }
}

// One byte of a program exchange: the 66 header bytes, then `total` image bytes
// with an acknowledge after the header and after every 256th image byte. An image
// larger than the flash is taken and acknowledged all the same, so that the
// exchange ends in step with the PC, but it is not stored.
void BoardSimulator::programByte(std::uint8_t byte)
{
    ++m_transferBytes;
    if (m_rx == RxState::ProgramHeader) {
        m_programData.append(char(byte));
        if (m_programData.size() == kHeaderBytes) {
            m_programTotal = std::uint8_t(m_programData[0]) << 8 | std::uint8_t(m_programData[1]);
            m_programAcks += acknowledge();
            m_rx = RxState::ProgramImage;
            if (m_programTotal == 0)
                finishProgram();
        }
    } else {
        if (m_programTotal <= kFlashCapacity)
            m_programData.append(char(byte));
        const int imageBytes = m_transferBytes - kHeaderBytes;
        if (imageBytes % kBlockBytes == 0)
            m_programAcks += acknowledge();
        if (imageBytes == m_programTotal)
            finishProgram();
    }
    midTransfer();
}

// The mid-transfer faults, once the running exchange has passed their byte count.
bool BoardSimulator::midTransfer()
{
    const bool running = m_rx == RxState::ProgramHeader || m_rx == RxState::ProgramImage;
    if (!running || m_faultSpent || m_transferBytes < m_fault.arg)
        return false;
    if (m_fault.kind == Fault::ResetMidTransfer) {
        m_faultSpent = true;
        reset(tr("reset in the middle of a program (fault)"));
        return true;
    }
    if (m_fault.kind == Fault::VanishMidTransfer) {
        m_faultSpent = true;
        vanish();
        return true;
    }
    return false;
}

void BoardSimulator::finishProgram()
{
    m_rx = RxState::Idle;
    if (m_programTotal > kFlashCapacity) {
        logEvent(tr("program refused: %1 bytes do not fit into %2")
                     .arg(m_programTotal)
                     .arg(kFlashCapacity));
    } else {
        m_flash = BoardFlash::fromBytes(m_programData);
        logEvent(tr("program: header and %1 bytes, %2 acknowledges")
                     .arg(m_programTotal)
                     .arg(m_programAcks));
        Q_EMIT flashChanged();
    }
    m_programData.clear();
}

void BoardSimulator::erase()
{
    stopPlaying(true);
    m_flash = BoardFlash();
    logEvent(tr("erase"));
    Q_EMIT flashChanged();
    acknowledge();
}

// The answer to a read: the header as programmed, then the image, unprompted.
void BoardSimulator::answerRead()
{
    QByteArray header = m_flash.header();
    if (m_fault.kind == Fault::ReadOverflow) {
        header[0] = char(m_fault.arg >> 8);
        header[1] = char(m_fault.arg & 0xFF);
    } else if (m_fault.kind == Fault::CorruptHeader) {
        header[2 + 4 * m_fault.arg] = char(header[2 + 4 * m_fault.arg] | 0x80);
    }
    QByteArray answer = header + m_flash.image();
    logEvent(tr("read: %1 bytes").arg(m_flash.image().size()));

    TxAfter after = TxAfter::Nothing;
    const bool midFault =
        m_fault.kind == Fault::ResetMidTransfer || m_fault.kind == Fault::VanishMidTransfer;
    if (midFault && !m_faultSpent && m_fault.arg < answer.size()) {
        m_faultSpent = true;
        answer.truncate(m_fault.arg);
        after = m_fault.kind == Fault::VanishMidTransfer ? TxAfter::Vanish : TxAfter::Reset;
        if (answer.isEmpty()) {
            if (after == TxAfter::Vanish)
                vanish();
            else
                reset(tr("reset in the middle of a read (fault)"));
            return;
        }
    }
    queue(answer, m_answerDelayMs, TxKind::Data, after);
    if (after == TxAfter::Nothing && m_fault.kind == Fault::Garbage)
        queue(garbage(), m_answerDelayMs, TxKind::Data);
}

// Sends the acknowledge the exchange calls for, as the fault allows; true when
// one (right or wrong) went out.
bool BoardSimulator::acknowledge()
{
    if (m_fault.kind == Fault::NoAcknowledge && m_faultAcks >= m_fault.arg) {
        ++m_withheldAcks;
        logEvent(tr("acknowledge withheld (fault)"));
        return false;
    }
    ++m_faultAcks;
    int delay = m_answerDelayMs;
    if (m_fault.kind == Fault::SlowAcknowledge)
        delay += m_fault.arg;
    if (m_fault.kind == Fault::WrongAcknowledge)
        queue(QByteArray(1, char(m_fault.arg)), delay, TxKind::WrongAck);
    else
        queue(QByteArray(1, char(kAck)), delay, TxKind::Ack);
    if (m_fault.kind == Fault::Garbage)
        queue(garbage(), delay, TxKind::Data);
    return true;
}

QByteArray BoardSimulator::garbage() const
{
    static constexpr std::array<std::uint8_t, 6> kPattern{0x5A, 0xA5, 0x3C, 0xC3, 0x41, 0x00};
    QByteArray bytes;
    for (int i = 0; i < m_fault.arg; ++i)
        bytes.append(char(kPattern[std::size_t(i) % kPattern.size()]));
    return bytes;
}

void BoardSimulator::setPosition(int channel, int value)
{
    logEvent(tr("position ch %1 = %2").arg(channel).arg(value));
    if (m_positions[channel] != value) {
        m_positions[channel] = std::uint8_t(value);
        Q_EMIT positionChanged(channel, value);
    }
}

void BoardSimulator::setPcControl(bool on)
{
    logEvent(on ? tr("PC control on") : tr("PC control off"));
    if (m_pcControl != on) {
        m_pcControl = on;
        Q_EMIT pcControlChanged(on);
    }
}

// Plays a sequence of the flash by itself, looping, until told otherwise. A
// sequence without steps leaves the board as it is.
void BoardSimulator::play(int sequence)
{
    if (!m_flash.step(sequence, 0)) {
        logEvent(tr("play sequence %1: nothing stored").arg(sequence));
        stopPlaying(false);
        return;
    }
    m_playTimer.stop();
    m_playing = sequence;
    m_playStep = 0;
    m_playNextNs = clockNs();
    logEvent(tr("play sequence %1").arg(sequence));
    Q_EMIT playingChanged(sequence);
    showPlayStep();
}

void BoardSimulator::showPlayStep()
{
    const std::optional<BoardStep> step = m_flash.step(m_playing, m_playStep);
    if (!step) {
        logEvent(tr("stop: step %1 of sequence %2 is not stored").arg(m_playStep).arg(m_playing));
        stopPlaying(false);
        return;
    }
    for (int c = 0; c < kBoardChannels; ++c) {
        if (m_positions[c] != step->positions[c]) {
            m_positions[c] = step->positions[c];
            Q_EMIT positionChanged(c, m_positions[c]);
        }
    }
    Q_EMIT stepPlayed(m_playing, m_playStep);
    // Each step is held for its duration from when the previous one ended, so
    // the sequence keeps its pace; a board held up for longer than a step
    // starts counting afresh. A step of no duration still lasts a moment.
    const qint64 hold = std::max(qint64(step->units) * kUnitNs, kShortestHoldNs);
    const qint64 now = clockNs();
    if (m_playNextNs + hold < now)
        m_playNextNs = now;
    m_playNextNs += hold;
    m_playTimer.start(m_playNextNs);
}

void BoardSimulator::stopPlaying(bool logIt)
{
    m_playTimer.stop();
    if (m_playing < 0)
        return;
    if (logIt)
        logEvent(tr("stop"));
    m_playing = -1;
    Q_EMIT playingChanged(-1);
}

// The board starts afresh: whatever exchange was running is forgotten, a playing
// sequence stops and PC control is off. Flash and positions stay.
void BoardSimulator::reset(const QString &why)
{
    logEvent(why);
    stopPlaying(false);
    m_rx = RxState::Idle;
    m_programData.clear();
    if (m_pcControl) {
        m_pcControl = false;
        Q_EMIT pcControlChanged(false);
    }
}

void BoardSimulator::unexpected(std::uint8_t byte)
{
    ++m_unexpected;
    logEvent(tr("unexpected byte %1 (0x%2)").arg(byte).arg(byte, 2, 16, QLatin1Char('0')));
    Q_EMIT unexpectedByte(byte);
}

} // namespace seq::sim
