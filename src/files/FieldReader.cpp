/*
 * Cuts a byte buffer into fields without copying them, and turns a field into a bounded whole
 * number with integer arithmetic alone. Each call of next() moves pos_ past one field and its
 * delimiter; line ends go through skipToLineEnd(), the one place where currentLine_ grows.
 * parseInt16() and parsePosition() share parseDecimal(), which sorts the fraction against one
 * half, and differ in how they round the result.
 */
#include "files/FieldReader.h"

#include <limits>

namespace seq::files {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number split into what rounding needs, computed exactly on the
// digits so that no binary fraction blurs a half.
struct Decimal {
    // Kept apart from whole, because -0.5 has a whole part of 0 that cannot carry the sign.
    bool negative = false;
    long long whole = 0;        // magnitude of the integer part
    bool wholeTooLarge = false; // more integer digits than any 16-bit value has
    enum class Fraction { Zero, BelowHalf, Half, AboveHalf } fraction = Fraction::Zero;
};

std::optional<Decimal> parseDecimal(QByteArrayView field)
{
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && isBlank(field[begin]))
        ++begin;
    while (end > begin && isBlank(field[end - 1]))
        --end;

    Decimal d;
    qsizetype i = begin;
    if (i < end && (field[i] == '-' || field[i] == '+')) {
        d.negative = field[i] == '-';
        ++i;
    }
    int digits = 0;
    int significant = 0;
    for (; i < end && isDigit(field[i]); ++i) {
        ++digits;
        // Leading zeros count as digits but not as significant ones, so "00000012" is 12 and not
        // too large.
        if (significant == 0 && field[i] == '0')
            continue;
        // Six digits reach at most 999999, so whole cannot overflow; a seventh sets the flag, and
        // both callers then report OutOfRange.
        if (++significant > 6)
            d.wholeTooLarge = true;
        else
            d.whole = d.whole * 10 + (field[i] - '0');
    }
    if (i < end && field[i] == '.') {
        ++i;
        bool first = true;
        bool firstIsFive = false;
        for (; i < end && isDigit(field[i]); ++i) {
            ++digits;
            const int digit = field[i] - '0';
            if (first) {
                first = false;
                if (digit > 5)
                    d.fraction = Decimal::Fraction::AboveHalf;
                else if (digit == 5)
                    d.fraction = Decimal::Fraction::Half;
                else if (digit > 0)
                    d.fraction = Decimal::Fraction::BelowHalf;
                firstIsFive = digit == 5;
            } else if (digit != 0) {
                // A later nonzero digit settles the case: 2.500 stays Half, 2.501 becomes
                // AboveHalf, and 2.01 goes from Zero to BelowHalf.
                if (firstIsFive)
                    d.fraction = Decimal::Fraction::AboveHalf;
                else if (d.fraction == Decimal::Fraction::Zero)
                    d.fraction = Decimal::Fraction::BelowHalf;
            }
        }
    }
    // Refuses a field without digits, such as "", "-" or ".", and one with something left over,
    // such as "1e3" or "1 2".
    if (digits == 0 || i != end)
        return std::nullopt;
    return d;
}

ParsedNumber inRange(long long value, long long lowest, long long highest)
{
    if (value < lowest || value > highest)
        return {NumberStatus::OutOfRange, 0};
    return {NumberStatus::Ok, static_cast<std::int16_t>(value)};
}

} // namespace

std::optional<QByteArrayView> FieldReader::next()
{
    const qsizetype size = data_.size();
    if (pos_ >= size)
        return std::nullopt;
    // Taken before the field is consumed, since skipToLineEnd() may already move currentLine_ to
    // the next line.
    fieldLine_ = currentLine_;

    if (data_[pos_] == '"') {
        const qsizetype start = pos_ + 1;
        qsizetype i = start;
        while (i < size && data_[i] != '"' && data_[i] != '\n')
            ++i;
        if (i < size && data_[i] == '"') {
            const QByteArrayView field = data_.sliced(start, i - start);
            pos_ = i + 1;
            while (pos_ < size && data_[pos_] != ',' && data_[pos_] != '\n')
                ++pos_;
            if (pos_ < size && data_[pos_] == ',')
                ++pos_;
            else
                skipToLineEnd();
            return field;
        }
        // The quote is never closed: the rest of the line is the text.
        qsizetype end = i;
        if (end > start && data_[end - 1] == '\r')
            --end;
        const QByteArrayView field = data_.sliced(start, end - start);
        pos_ = i;
        skipToLineEnd();
        return field;
    }

    qsizetype i = pos_;
    while (i < size && data_[i] != ',' && data_[i] != '\n')
        ++i;
    qsizetype end = i;
    // A CR is dropped only at the end of a line or of the data; before a comma it stays part of
    // the field.
    if (i >= size || data_[i] == '\n') {
        if (end > pos_ && data_[end - 1] == '\r')
            --end;
    }
    const QByteArrayView field = data_.sliced(pos_, end - pos_);
    if (i < size && data_[i] == ',') {
        pos_ = i + 1;
    } else {
        pos_ = i;
        skipToLineEnd();
    }
    return field;
}

void FieldReader::skipToLineEnd()
{
    const qsizetype size = data_.size();
    while (pos_ < size && data_[pos_] != '\n')
        ++pos_;
    if (pos_ < size) {
        ++pos_;
        // The count stops at the largest int, because signed overflow is undefined.
        if (currentLine_ < std::numeric_limits<int>::max())
            ++currentLine_;
    }
}

ParsedNumber parseInt16(QByteArrayView field)
{
    const std::optional<Decimal> d = parseDecimal(field);
    if (!d)
        return {NumberStatus::NotANumber, 0};
    if (d->wholeTooLarge)
        return {NumberStatus::OutOfRange, 0};
    long long magnitude = d->whole;
    // 2.5 stays 2 and 3.5 becomes 4, with the sign applied afterwards. The range is checked on the
    // rounded value: 32767.5 becomes 32768 and is refused, while -32768.5 becomes -32768 and
    // passes.
    if (d->fraction == Decimal::Fraction::AboveHalf ||
        (d->fraction == Decimal::Fraction::Half && magnitude % 2 == 1))
        ++magnitude;
    return inRange(d->negative ? -magnitude : magnitude, std::numeric_limits<std::int16_t>::min(),
                   std::numeric_limits<std::int16_t>::max());
}

ParsedNumber parsePosition(QByteArrayView field)
{
    const std::optional<Decimal> d = parseDecimal(field);
    if (!d)
        return {NumberStatus::NotANumber, 0};
    if (d->wholeTooLarge)
        return {NumberStatus::OutOfRange, 0};
    long long value = d->whole;
    // Rounding goes towards minus infinity, so -0.2 becomes -1 and is out of range, while "-0"
    // gives 0 and 255.9 gives 255.
    if (d->negative)
        value = d->fraction == Decimal::Fraction::Zero ? -value : -value - 1;
    return inRange(value, 0, 255);
}

} // namespace seq::files
