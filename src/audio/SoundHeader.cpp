#include "audio/SoundHeader.h"

#include <QFile>
#include <QtEndian>

namespace seq::audio {

namespace {

// How far into a WAV file its format chunk is looked for.
constexpr qint64 kWavSearch = 1 << 20;

QByteArray readAt(QIODevice &file, qint64 at, qint64 count)
{
    if (at < 0 || !file.seek(at))
        return QByteArray();
    return file.read(count);
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// RIFF (or RF64, BW64) "WAVE": the rate of the "fmt " chunk.
std::optional<qint64> wavRate(QIODevice &file)
{
    for (qint64 at = 12; at < kWavSearch;) {
        const QByteArray chunk = readAt(file, at, 16);
        if (chunk.size() < 8)
            return std::nullopt;
        const qint64 size = le32(chunk, 4);
        // The format tag and the channel count, then the rate.
        if (chunk.startsWith("fmt "))
            return chunk.size() >= 16 ? std::optional<qint64>(le32(chunk, 12)) : std::nullopt;
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// "fLaC" at `at`, then the STREAMINFO block: a 20-bit rate after 10 bytes.
std::optional<qint64> flacRate(QIODevice &file, qint64 at)
{
    const QByteArray head = readAt(file, at, 4 + 4 + 13);
    if (head.size() < 21 || !head.startsWith("fLaC") || (head[4] & 0x7f) != 0)
        return std::nullopt;
    const auto byte = [&head](int i) { return qint64(quint8(head[8 + i])); };
    return (byte(10) << 12) | (byte(11) << 4) | (byte(12) >> 4);
}

// An Ogg page whose first packet is Vorbis's identification header.
std::optional<qint64> vorbisRate(QIODevice &file)
{
    const QByteArray page = readAt(file, 0, 27);
    if (page.size() < 27)
        return std::nullopt;
    const qint64 packet = 27 + quint8(page[26]);
    const QByteArray head = readAt(file, packet, 16);
    if (head.size() < 16 || !head.startsWith("\x01vorbis"))
        return std::nullopt;
    return le32(head, 12);
}

} // namespace

std::optional<qint64> declaredSampleRate(QIODevice &file)
{
    const QByteArray start = readAt(file, 0, 12);
    if (start.size() < 12)
        return std::nullopt;
    if ((start.startsWith("RIFF") || start.startsWith("RF64") || start.startsWith("BW64")) &&
        start.mid(8, 4) == "WAVE")
        return wavRate(file);
    if (start.startsWith("fLaC"))
        return flacRate(file, 0);
    if (start.startsWith("ID3")) {
        // A tag first (its size in 7-bit bytes), then the stream.
        qint64 size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (quint8(start[i]) & 0x7f);
        const bool footer = quint8(start[5]) & 0x10;
        return flacRate(file, 10 + size + (footer ? 10 : 0));
    }
    if (start.startsWith("OggS"))
        return vorbisRate(file);
    return std::nullopt;
}

std::optional<qint64> declaredSampleRate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return declaredSampleRate(file);
}

} // namespace seq::audio
