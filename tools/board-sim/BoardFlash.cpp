/*
 * Builds the flash contents from raw bytes or from lists of steps, and finds a step again by
 * following the counts and offsets in the header. All header fields share one coding, which
 * putField writes and field reads. The header keeps its full length however it is filled, so the
 * fixed field offsets stay inside it. The image may be shorter than the header claims, so step
 * checks against the bytes stored.
 */
#include "board-sim/BoardFlash.h"

#include <algorithm>

namespace seq::sim {

namespace {

void putField(QByteArray &header, int offset, int value)
{
    header[offset] = char((value >> 8) & 0xFF);
    header[offset + 1] = char(value & 0xFF);
}

} // namespace

BoardFlash::BoardFlash()
    : m_header(kHeaderBytes, '\0')
{
}

BoardFlash BoardFlash::fromBytes(const QByteArray &headerAndImage)
{
    BoardFlash flash;
    const QByteArray header = headerAndImage.left(kHeaderBytes);
    flash.m_header.replace(0, header.size(), header);
    flash.m_image = headerAndImage.mid(kHeaderBytes, kFlashCapacity);
    return flash;
}

BoardFlash BoardFlash::fromSequences(const QList<QList<BoardStep>> &sequences)
{
    BoardFlash flash;
    const int count = std::min(int(sequences.size()), kBoardSequences);
    for (int i = 0; i < count; ++i) {
        const QList<BoardStep> &steps = sequences[i];
        putField(flash.m_header, 2 + 4 * i, int(steps.size()));
        // The offset is taken before this sequence's records are appended: after a first sequence
        // of 2 steps the second one starts at 28.
        putField(flash.m_header, 4 + 4 * i, steps.isEmpty() ? 0 : int(flash.m_image.size()));
        for (const BoardStep &s : steps) {
            for (std::uint8_t p : s.positions)
                flash.m_image.append(char(p));
            flash.m_image.append(char(s.units >> 8));
            flash.m_image.append(char(s.units & 0xFF));
        }
    }
    // The counts and offsets written above are not cut down with the image. Its 24064 bytes hold
    // 1718 whole records and 12 bytes of another, which step refuses.
    flash.m_image.truncate(kFlashCapacity);
    putField(flash.m_header, 0, int(flash.m_image.size()));
    return flash;
}

bool BoardFlash::isErased() const
{
    return m_image.isEmpty() &&
           std::all_of(m_header.begin(), m_header.end(), [](char c) { return c == '\0'; });
}

std::optional<BoardStep> BoardFlash::step(int sequence, int step) const
{
    if (sequence < 0 || sequence >= kBoardSequences || step < 0 || step >= stepCount(sequence))
        return std::nullopt;
    const qsizetype start = qsizetype(sequenceOffset(sequence)) + qsizetype(step) * kRecordBytes;
    if (start + kRecordBytes > m_image.size())
        return std::nullopt;
    BoardStep result;
    const auto *record = reinterpret_cast<const std::uint8_t *>(m_image.constData() + start);
    std::copy_n(record, kBoardChannels, result.positions.begin());
    result.units = std::uint16_t(record[12] << 8 | record[13]);
    return result;
}

int BoardFlash::field(int offset) const
{
    // Without the cast a byte of 0x80 or more could be sign-extended and spoil the sum.
    const auto hi = std::uint8_t(m_header[offset]);
    const auto lo = std::uint8_t(m_header[offset + 1]);
    return hi << 8 | lo;
}

} // namespace seq::sim
