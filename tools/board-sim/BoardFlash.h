#pragma once

// The board's flash memory as the board keeps it: the 66-byte header written by
// the last programming (image length, then step count and offset of each of the
// 16 sequences, every field 16-bit high byte first) followed by the image, one
// 14-byte record per step (12 positions, duration in 20-ms units high/low).

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <optional>

namespace seq::sim {

inline constexpr int kBoardSequences = 16;
inline constexpr int kBoardChannels = 12;
inline constexpr int kHeaderBytes = 66;
inline constexpr int kRecordBytes = 14;
inline constexpr int kFlashCapacity = 24064; // image bytes the flash holds
inline constexpr int kCentrePosition = 128;

struct BoardStep {
    std::array<std::uint8_t, kBoardChannels> positions{};
    std::uint16_t units = 0; // duration in units of 20 ms
    bool operator==(const BoardStep &) const = default;
};

class BoardFlash {
public:
    // An erased flash: a header of zeros and no image.
    BoardFlash();

    // Header and image as one block of bytes (a programmed header followed by its
    // image, or the contents of a flash file). A block shorter than the header is
    // padded with zeros; image bytes beyond the capacity are dropped.
    static BoardFlash fromBytes(const QByteArray &headerAndImage);
    // The flash that programming these sequences (at most 16, in order) leaves:
    // records sequence after sequence, offsets counted from the image start.
    static BoardFlash fromSequences(const QList<QList<BoardStep>> &sequences);

    const QByteArray &header() const { return m_header; }
    const QByteArray &image() const { return m_image; }
    QByteArray bytes() const { return m_header + m_image; }

    // Header fields, read as the unsigned 16-bit numbers they are on the wire.
    int totalBytes() const { return field(0); }
    int stepCount(int sequence) const { return field(2 + 4 * sequence); }
    int sequenceOffset(int sequence) const { return field(4 + 4 * sequence); }
    int bytesUsed() const { return int(m_image.size()); }
    bool isErased() const;

    // Step `step` of `sequence` as the board plays it; nothing when the header
    // points outside the stored image.
    std::optional<BoardStep> step(int sequence, int step) const;

    bool operator==(const BoardFlash &) const = default;

private:
    int field(int offset) const;

    QByteArray m_header;
    QByteArray m_image;
};

} // namespace seq::sim
