#pragma once

// Field reading of the program's text files.
//
// A field ends at a comma or at the end of its line (LF, or CR LF); the
// delimiter is consumed with the field, and an empty line is an empty field.
// A TAB does not end a field, so a whole step line is one field. A field whose
// first byte is a double quote runs to the closing quote (never past its
// line); whatever stands between the closing quote and the delimiter is
// dropped, and a quote left open takes the rest of the line.
//
// The reader works on bytes and never looks past the data it was given; each
// byte is visited a bounded number of times.

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace seq::files {

class FieldReader {
public:
    explicit FieldReader(QByteArrayView data)
        : data_(data)
    {
    }

    bool atEnd() const { return pos_ >= data_.size(); }

    // The next field, or nothing when the data is exhausted. The view points
    // into the data given to the constructor.
    std::optional<QByteArrayView> next();

    // Line (from 1) on which the field last returned began.
    int line() const { return fieldLine_; }

private:
    // Moves past the end of the current line (or to the end of the data).
    void skipToLineEnd();

    QByteArrayView data_;
    qsizetype pos_ = 0;
    int currentLine_ = 1;
    int fieldLine_ = 0;
};

// A decimal number with optional spaces or TABs around it, an optional sign
// and an optional fraction ("12", " -127 ", "12.5", "+3", ".5"). No exponent,
// no thousands separator.
enum class NumberStatus { Ok, NotANumber, OutOfRange };

struct ParsedNumber {
    NumberStatus status = NumberStatus::NotANumber;
    std::int16_t value = 0;
};

// Nearest whole number, halves to the even neighbour, within -32768..32767.
ParsedNumber parseInt16(QByteArrayView field);

// Rounded down, within 0..255.
ParsedNumber parsePosition(QByteArrayView field);

} // namespace seq::files
