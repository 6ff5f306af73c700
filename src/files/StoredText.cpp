/*
 * Checks a text against the storage rule, reporting the first fault found, and turns that fault
 * into a translated phrase for the user.
 */
#include "files/StoredText.h"

#include <QCoreApplication>

#include <algorithm>

namespace seq::files {

bool isTextCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // The gap from 0x7F to 0x9F leaves out DEL and the C1 control characters.
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
}

TextFault textFault(QStringView text)
{
    // The order decides which fault is named: a text such as "a,b with its opening quote reports
    // LeadingQuote, not QuoteAndComma. An empty text passes every test.
    if (text.size() > kMaxTextLength)
        return TextFault::TooLong;
    if (!std::all_of(text.begin(), text.end(), isTextCharacter))
        return TextFault::BadCharacter;
    if (text.startsWith(u'"'))
        return TextFault::LeadingQuote;
    if (text.contains(u'"') && text.contains(u','))
        return TextFault::QuoteAndComma;
    return TextFault::None;
}

QString describe(TextFault fault)
{
    switch (fault) {
    case TextFault::None:
        // No fault leaves the switch and gives an empty string.
        break;
    case TextFault::TooLong:
        return QCoreApplication::translate("StoredText", "is longer than %1 characters")
            .arg(kMaxTextLength);
    case TextFault::BadCharacter:
        return QCoreApplication::translate("StoredText", "holds a character that cannot be saved");
    case TextFault::LeadingQuote:
        return QCoreApplication::translate("StoredText", "begins with a double quote");
    case TextFault::QuoteAndComma:
        return QCoreApplication::translate("StoredText", "holds both a comma and a double quote");
    }
    return QString();
}

} // namespace seq::files
