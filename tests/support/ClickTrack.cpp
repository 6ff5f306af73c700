#include "support/ClickTrack.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace seq::test {

namespace {

// Frames written at a time.
constexpr qint64 kBlockFrames = 4096;

// FLAC's checksums: CRC-8 (x^8 + x^2 + x + 1) of a frame's header, CRC-16
// (x^16 + x^15 + x^2 + 1) of the whole frame.
quint8 crc8(const QByteArray &bytes)
{
    quint8 crc = 0;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint8((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (char c : bytes) {
        crc ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

void appendBigEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A frame number as FLAC codes it, in the way of UTF-8.
void appendCodedNumber(QByteArray &out, quint64 n)
{
    if (n < 0x80) {
        out.append(char(n));
        return;
    }
    int more = 1;
    while (more < 6 && n >= (quint64(1) << (6 + 5 * more)))
        ++more;
    const quint8 lead = quint8(0xff00 >> (more + 1));
    out.append(char(lead | quint8(n >> (6 * more))));
    for (int i = more - 1; i >= 0; --i)
        out.append(char(0x80 | ((n >> (6 * i)) & 0x3f)));
}

// A rate as a frame's header gives it: a code, then (for codes 12 to 14)
// the rate in kHz, Hz or tens of Hz. (GStreamer's parser refuses frames
// that leave the rate to STREAMINFO.)
void appendRate(QByteArray &header, qsizetype codeAt, int rate)
{
    static const int kTable[] = {0,     88200, 176400, 192000, 8000,  16000,
                                 22050, 24000, 32000,  44100,  48000, 96000};
    for (int code = 1; code < 12; ++code) {
        if (kTable[code] == rate) {
            header[codeAt] = char(header[codeAt] | code);
            return;
        }
    }
    if (rate % 1000 == 0 && rate / 1000 < 256) {
        header[codeAt] = char(header[codeAt] | 12);
        appendBigEndian(header, quint64(rate / 1000), 1);
    } else if (rate < 65536) {
        header[codeAt] = char(header[codeAt] | 13);
        appendBigEndian(header, quint64(rate), 2);
    } else {
        header[codeAt] = char(header[codeAt] | 14);
        appendBigEndian(header, quint64(rate / 10), 2);
    }
}

} // namespace

std::vector<qint16> ClickTrack::block(qint64 first, qint64 count) const
{
    std::vector<qint16> samples(size_t(count * channels), 0);
    const qint64 clickFrames = qint64(clickMs) * sampleRate / 1000;
    for (qint64 onset : onsetsMs) {
        const qint64 start = onset * sampleRate / 1000;
        const qint64 from = std::max(start, first);
        const qint64 to = std::min({start + clickFrames, first + count, frames()});
        for (qint64 f = from; f < to; ++f) {
            const double value = amplitude * std::sin(2 * std::numbers::pi * 1000.0 *
                                                      double(f - start) / sampleRate);
            for (int c = 0; c < channels; ++c)
                samples[size_t((f - first) * channels + c)] = qint16(std::lround(value * 32767));
        }
    }
    return samples;
}

bool ClickTrack::write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(frames() * channels * qint64(sizeof(qint16)));
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(sampleRate)
        << quint32(sampleRate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qint64 first = 0; first < frames(); first += kBlockFrames)
        for (qint16 s : block(first, std::min(kBlockFrames, frames() - first)))
            out << s;
    return out.status() == QDataStream::Ok && file.flush();
}

bool ClickTrack::writeFlac(const QString &path, std::optional<qint64> claimedFrames) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 blockFrames = std::clamp<qint64>(frames(), 16, kBlockFrames);
    // "fLaC", then STREAMINFO alone: block sizes, frame sizes unknown, then
    // the rate (20 bits), channels - 1 (3), bits - 1 (5) and the length
    // (36), and an MD5 sum of zeros (none).
    QByteArray head("fLaC");
    head.append(char(0x80));
    appendBigEndian(head, 34, 3);
    appendBigEndian(head, quint64(blockFrames), 2);
    appendBigEndian(head, quint64(blockFrames), 2);
    appendBigEndian(head, 0, 6);
    const quint64 length = quint64(claimedFrames.value_or(frames())) & ((quint64(1) << 36) - 1);
    appendBigEndian(head,
                    (quint64(sampleRate) << 44) | (quint64(channels - 1) << 41) |
                        (quint64(15) << 36) | length,
                    8);
    head.append(QByteArray(16, '\0'));
    if (file.write(head) != head.size())
        return false;
    for (qint64 first = 0, number = 0; first < frames(); first += blockFrames, ++number) {
        const qint64 count = std::min(blockFrames, frames() - first);
        const std::vector<qint16> samples = block(first, count);
        // The header: the sync code with a fixed block size; the size and
        // the rate given at its end; the channels each on their own, 16
        // bits; the frame's number.
        QByteArray frame;
        frame.append(char(0xff));
        frame.append(char(0xf8));
        frame.append(char(0x70));
        frame.append(char(((channels - 1) << 4) | 0x08));
        appendCodedNumber(frame, quint64(number));
        appendBigEndian(frame, quint64(count - 1), 2);
        appendRate(frame, 2, sampleRate);
        frame.append(char(crc8(frame)));
        for (int c = 0; c < channels; ++c) {
            bool constant = true;
            for (qint64 f = 1; f < count && constant; ++f)
                constant = samples[size_t(f * channels + c)] == samples[size_t(c)];
            // A subframe of one value, or of every sample as it is.
            frame.append(char(constant ? 0x00 : 0x02));
            for (qint64 f = 0; f < (constant ? 1 : count); ++f)
                appendBigEndian(frame, quint16(samples[size_t(f * channels + c)]), 2);
        }
        appendBigEndian(frame, crc16(frame), 2);
        if (file.write(frame) != frame.size())
            return false;
    }
    return file.flush();
}

QList<qint64> onsetsOf(const float *samples, qsizetype count, int sampleRate, double threshold,
                       int quietMs)
{
    QList<qint64> onsets;
    const qsizetype quietFrames = qsizetype(quietMs) * sampleRate / 1000;
    // Lets a sound at the very first sample count as an onset.
    qsizetype quiet = quietFrames; // the start counts as quiet
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > threshold) {
            if (quiet >= quietFrames)
                onsets.append(qint64(i) * 1000 / sampleRate);
            // The tone swings through zero within a burst, but those short gaps stay far below the
            // 2205 quiet frames that 50 ms takes at 44100 Hz, so one burst gives one onset.
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

} // namespace seq::test
