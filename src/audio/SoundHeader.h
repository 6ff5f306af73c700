#pragma once

// The sample rate a sound file's header declares, read from the header
// itself before any decoder sees the file: the decoder would resample
// whatever it finds to the decode rate, so that a header that says 1 Hz
// turns each byte into seconds of sound.
//
// Read for RIFF WAVE (also RF64 and BW64), FLAC (also behind an ID3v2 tag)
// and Ogg Vorbis, the formats whose headers may declare any rate; MP3's are
// fixed by its standard and Opus always decodes at 48 kHz. Nothing for those,
// for other files, or for a header that cannot be read whole (the decoder
// then says what is wrong with it).

#include <QString>

#include <optional>

class QIODevice;

namespace seq::audio {

std::optional<qint64> declaredSampleRate(QIODevice &file);
std::optional<qint64> declaredSampleRate(const QString &path);

} // namespace seq::audio
