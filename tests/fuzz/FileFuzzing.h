#pragma once

// What the two file targets share: the round trip of whatever the reader
// accepts, and a configuration and store built from arbitrary bytes.
//
// Mutated files almost never survive the readers' checks (one changed
// number line or step line is enough to refuse a file), so few of them
// reach the writer. Building the data from the bytes themselves makes every
// input reach it: each label or name the rule refuses must have no line, the
// others are written, and the written file must read back to the same data.

#include "files/FileFormat.h"
#include "files/StoredText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace seq::fuzz {

using files::BufferData;
using files::ConfigData;

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool sameData(const BufferData &a, const BufferData &b)
{
    if (!(a.config == b.config) || a.stepCount != b.stepCount)
        return false;
    for (int n = 0; n < kSequences; ++n) {
        for (int k = 0; k < a.stepCount[n]; ++k) {
            if (a.sequences[n].StepTime[k] != b.sequences[n].StepTime[k])
                return false;
            for (int c = 0; c < kChannels; ++c)
                if (a.sequences[n].position(c, k) != b.sequences[n].position(c, k))
                    return false;
        }
    }
    return true;
}

// The input, byte by byte; zeros once it is used up.
class ByteSource {
public:
    explicit ByteSource(QByteArrayView bytes)
        : bytes_(bytes)
    {
    }

    std::uint8_t byte() { return pos_ < bytes_.size() ? std::uint8_t(bytes_[pos_++]) : 0; }
    std::int16_t number() { return std::int16_t(byte() | (byte() << 8)); }

    // Up to 71 Latin-1 characters, rich in quotes and commas; now and then a
    // control character.
    QString text()
    {
        const int length = byte() % 72;
        QString t;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = byte();
            if (b < 0x20 && b != 0x01 && b != 0x09)
                t += QLatin1Char(b % 2 ? '"' : ',');
            else
                t += QLatin1Char(char(b));
        }
        return t;
    }

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// A text from the input that the rule allows. One it refuses must have no
// line; it is then replaced by what is left of it without the characters
// the rule does not allow anywhere, without quotes, cut to the longest.
inline QString allowedText(ByteSource &source)
{
    const QString t = source.text();
    const bool allowed = files::isStorableText(t);
    require(files::textLine(t).has_value() == allowed);
    if (allowed)
        return t;
    QString kept;
    for (QChar c : t)
        if (files::isTextCharacter(c) && c != QLatin1Char('"'))
            kept += c;
    kept.truncate(files::kMaxTextLength);
    require(files::isStorableText(kept));
    return kept;
}

inline ConfigData configFrom(ByteSource &source)
{
    ConfigData config;
    for (int c = 0; c < kChannels; ++c) {
        config.channelLabel[c] = allowedText(source);
        config.constraintMax[c] = source.number();
        config.constraintMin[c] = source.number();
    }
    config.channelCount = std::int16_t(source.byte() % (kChannels + 1));
    for (int n = 0; n < kSequences; ++n)
        config.sequenceName[n] = allowedText(source);
    return config;
}

inline void bufferFrom(ByteSource &source, BufferData &data)
{
    data.config = configFrom(source);
    int left = kMaxTotalSteps;
    for (int n = 0; n < kSequences; ++n) {
        const int wanted = source.byte() < 0xF0 ? source.byte() % 8 : source.byte() + 1;
        const int count = std::min({wanted, kSteps, left});
        left -= count;
        data.stepCount[n] = std::int16_t(count);
        for (int k = 0; k < count; ++k) {
            for (int c = 0; c < kChannels; ++c)
                data.sequences[n].position(c, k) = source.byte();
            data.sequences[n].StepTime[k] = source.number();
        }
    }
}

} // namespace seq::fuzz
