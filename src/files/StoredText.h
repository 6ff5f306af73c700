#pragma once

// Which texts a channel label or a sequence name may hold: the one rule that
// the file readers, the file writers and the configuration dialog share.
//
// A text line of the files has no escape. A text holding a comma is written
// in double quotes, and a quoted field ends at the next double quote, so a
// text may hold a double quote only where it cannot be taken for one that
// opens or closes a quoted field: not as its first character, and not at
// all when it holds a comma. Every text the rule allows reads back exactly
// as it was written.

#include <QChar>
#include <QString>
#include <QStringView>

namespace seq::files {

// Most characters in a label or name, as the file format allows them (more
// than the boxes that show them can display at once).
inline constexpr qsizetype kMaxTextLength = 255;

enum class TextFault {
    None,
    TooLong,       // more than kMaxTextLength characters
    BadCharacter,  // outside printable Latin-1
    LeadingQuote,  // begins with a double quote
    QuoteAndComma, // holds a comma and a double quote
};

// A character of printable Latin-1, the files' character set.
bool isTextCharacter(QChar c);

TextFault textFault(QStringView text);

inline bool isStorableText(QStringView text)
{
    return textFault(text) == TextFault::None;
}

// "begins with a double quote": what is wrong, to follow the text's name.
QString describe(TextFault fault);

} // namespace seq::files
