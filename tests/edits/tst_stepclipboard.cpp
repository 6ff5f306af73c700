// The steps' clipboard forms: the plain text as written and as pasted from
// the program, a text editor or a spreadsheet (accepted and refused texts),
// the own form's bytes and its defensive reading, and round trips of every
// position through both forms.

#include "edits/StepClipboard.h"

#include <QTest>

using namespace seq;

// Qt Test keeps the cells of a data table in QVariants, so the element type of the
// QList<ClipboardStep> columns is declared to the meta-type system here. The macro must stand at
// global scope, outside any namespace.
Q_DECLARE_METATYPE(seq::ClipboardStep)

namespace {

// One step with the given positions (the rest 128) and duration.
ClipboardStep stepOf(std::initializer_list<int> positions, int durationMs)
{
    // An unlisted channel keeps 128, which is 0 degrees. The loop has no bound of its own: pass at
    // most twelve positions, each within 0..255, as the cast to a byte would wrap a larger one.
    ClipboardStep step;
    step.positions.fill(128);
    int c = 0;
    for (int position : positions)
        step.positions[c++] = std::uint8_t(position);
    step.durationMs = durationMs;
    return step;
}

// The angles of the example step, as written, and its positions.
const QStringList kAngles = {"-64", "-63.5", "-41.5", "-0.5", "0",  "0.5",
                             "12",  "30.5",  "45",    "60",   "63", "63.5"};
const ClipboardStep kExample = stepOf({0, 1, 45, 127, 128, 129, 152, 189, 218, 248, 254, 255}, 500);

// The example's fields with the decimal point replaced by `mark`, joined by `separator`.
QString exampleLine(const QString &separator, const QString &mark = QStringLiteral("."),
                    const QString &duration = QStringLiteral("500"))
{
    // The mark is replaced in the angles only, and the duration is appended as given. Six of the
    // twelve angles hold a point, so a comma as both mark and separator yields 13 + 6 = 19 fields
    // instead of 13.
    QStringList fields;
    for (const QString &angle : kAngles)
        fields << QString(angle).replace(QLatin1Char('.'), mark);
    return (fields + QStringList{duration}).join(separator);
}

// A line with `field` at field `index` (0-based) and 0 everywhere else.
QString lineWith(int index, const QString &field)
{
    // Zero is valid both as an angle and as a duration, so only the field under test can get the
    // line refused. Index 12 is the duration. TABs as separators leave a comma inside the field
    // free to be a decimal mark.
    QStringList fields(13, QStringLiteral("0"));
    fields[index] = field;
    return fields.join(QLatin1Char('\t'));
}

// Steps as plain numbers, so that a failed comparison shows what differs.
QString describe(const QList<ClipboardStep> &steps)
{
    // One line per step, such as "0 1 45 127 ... 255 | 500" for kExample. An empty list gives an
    // empty string, so steps that are missing altogether show up in a comparison too.
    QStringList lines;
    for (const ClipboardStep &step : steps) {
        QStringList numbers;
        for (const std::uint8_t position : step.positions)
            numbers << QString::number(position);
        lines << numbers.join(QLatin1Char(' ')) + QStringLiteral(" | ") +
                     QString::number(step.durationMs);
    }
    return lines.join(QLatin1Char('\n'));
}

// Every position 0..255 in some channel: step s, channel c holds
// (12 s + c) mod 256; durations from 0 to 32767.
QList<ClipboardStep> everyPosition()
{
    QList<ClipboardStep> steps;
    // 22 steps of 12 channels make 264 values, just enough for all 256 positions: step 20 ends at
    // 251, and step 21 runs 252..255 and then wraps to 0..7.
    for (int s = 0; s < 22; ++s) {
        ClipboardStep step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[c] = std::uint8_t((12 * s + c) % 256);
        // The last step takes the longest duration allowed. The others rise by 1531 from 0 to 20 *
        // 1531 = 30620 and so stay in range.
        step.durationMs = s == 21 ? 32767 : s * 1531;
        steps << step;
    }
    return steps;
}

// A valid own form of two steps.
QByteArray twoStepPayload()
{
    // 7 header bytes and two records of 14 make 35 bytes. The second duration is the largest one
    // allowed, so adding 1 to it is already an error. The garbling tests rely on these offsets.
    return stepsToBytes({stepOf({1, 2, 3}, 20), stepOf({255, 0}, 32767)});
}

} // namespace

// A slot named with _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The tests share only constants and helpers, so they can run singly and in any
// order.
class TestStepClipboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The plain text as the program writes it: the angle boxes' numbers
    // without the unit, TABs between, LF after every line.
    void plainTextAsWritten()
    {
        // Whole degrees carry no ".0" and position 128 is written "0", without a sign. The second
        // step shows that a duration of 0 is written out and not left empty. An empty list gives
        // no text at all, not even a line end.
        QCOMPARE(stepsToText({kExample, stepOf({}, 0)}),
                 QStringLiteral("-64\t-63.5\t-41.5\t-0.5\t0\t0.5\t12\t30.5\t45\t60\t63\t63.5\t500\n"
                                "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"));
        QCOMPARE(stepsToText({}), QString());
    }

    void textAccepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ClipboardStep>>("steps");
        // The rows about line ends and trailing lines all build on the TAB form, so a failure
        // there points at the splitting into lines and not at the separators.
        const QString tab = exampleLine(QStringLiteral("\t"));
        const QList<ClipboardStep> two = {kExample, kExample};
        QTest::newRow("own text, LF") << tab + "\n" + tab + "\n" << two;
        QTest::newRow("CR LF") << tab + "\r\n" + tab + "\r\n" << two;
        QTest::newRow("CR alone") << tab + "\r" + tab + "\r" << two;
        QTest::newRow("export's header row first")
            << "Ch0,Ch1,Ch2,Ch3,Ch4,Ch5,Ch6,Ch7,Ch8,Ch9,Ch10,Ch11,Time (ms)\n" + tab + "\n" + tab
            << two;
        QTest::newRow("no line end after the last") << tab + "\n" + tab << two;
        // Lines holding nothing, only spaces or only a TAB are dropped at the end of the text. The
        // same lines before or between steps are an error, which textRefused covers.
        QTest::newRow("empty lines at the end") << tab + "\n" + tab + "\n\n  \r\n\t\n" << two;
        // A row of separators alone counts as empty however many there are: 12 TABs are 13 empty
        // fields, but four semicolons or two commas would be the wrong number of fields for a
        // step.
        QTest::newRow("a spreadsheet's empty rows at the end")
            << tab + "\r\n" + tab + "\r\n" + QString(12, QLatin1Char('\t')) + "\r\n;;;;\r\n,,\r\n"
            << two;
        QTest::newRow("commas, decimal points")
            << exampleLine(QStringLiteral(",")) << QList{kExample};
        // Between semicolons or TABs a comma is free to be the decimal mark. Between commas only a
        // point can be one, which is why no accepted row has commas in both roles.
        QTest::newRow("semicolons, decimal commas")
            << exampleLine(QStringLiteral(";"), QStringLiteral(",")) << QList{kExample};
        QTest::newRow("semicolons, decimal points")
            << exampleLine(QStringLiteral(";")) << QList{kExample};
        QTest::newRow("TABs, decimal commas")
            << exampleLine(QStringLiteral("\t"), QStringLiteral(",")) << QList{kExample};
        QTest::newRow("spaces around fields")
            << "  " + exampleLine(QStringLiteral(" \t  ")) + "  \n"
            << QList{kExample};
        // Separator and decimal mark are found anew for every line, so three styles may follow
        // each other in one text. The blanks after "; " and ", " belong to no field and are
        // trimmed.
        QTest::newRow("each line judged by itself")
            << exampleLine(QStringLiteral("\t"), QStringLiteral(",")) + "\n" +
                   exampleLine(QStringLiteral("; "), QStringLiteral(",")) + "\n" +
                   exampleLine(QStringLiteral(", "), QStringLiteral(".")) + "\n"
            << QList{kExample, kExample, kExample};
        // A duration may carry a plus sign or a fraction of zero. "250," is read as 250 with an
        // empty fraction, because in a TAB line the comma is a decimal mark.
        QTest::newRow("durations at the ends of the range")
            << lineWith(12, "0") + "\n" + lineWith(12, "32767") + "\n" + lineWith(12, "+40") +
                   "\n" + lineWith(12, "250.0") + "\n" + lineWith(12, "250,")
            << QList{stepOf({}, 0), stepOf({}, 32767), stepOf({}, 40), stepOf({}, 250),
                     stepOf({}, 250)};
    }
    void textAccepted()
    {
        QFETCH(QString, text);
        QFETCH(QList<ClipboardStep>, steps);
        // The reading is checked before its steps, so a refused text fails with the line and field
        // it was refused for and not merely with an empty list.
        const PastedSteps read = stepsFromText(text);
        QVERIFY2(read.ok(), qPrintable(notStepsMessage(read)));
        QCOMPARE(describe(read.steps), describe(steps));
        // The count a paste is refused on, taken without reading the steps.
        QCOMPARE(pastedStepCount(QByteArray(), text), steps.size());
        // Counting stops past the room there is.
        QCOMPARE(pastedStepCount(QByteArray(), text, 0), qsizetype(1));
    }

    // An angle becomes the nearest half degree, halves to even, and must
    // then lie within -64 .. 63.5.
    void angleRounding_data()
    {
        QTest::addColumn<QString>("angle");
        QTest::addColumn<int>("position"); // -1: refused
        // The angle is doubled, rounded and moved by 128: 10.2 gives 20.4, then 20, then 148. A
        // tie goes to the even neighbour, so 10.25 (20.5) also ends at 148 while 10.75 (21.5) goes
        // up to 22 and 150.
        QTest::newRow("10.2: 20.4 half degrees") << "10.2" << 148;
        QTest::newRow("10.25: 20.5, to the even 20") << "10.25" << 148;
        QTest::newRow("10.3: 20.6") << "10.3" << 149;
        QTest::newRow("10.75: 21.5, to the even 22") << "10.75" << 150;
        // Doubled, this is 20.9999999998, which rounds to 21 and so to position 149. Cutting off
        // the fraction would give 20 and lose half a degree.
        QTest::newRow("10.4999999999 means 10.5") << "10.4999999999" << 149;
        QTest::newRow("-0.25: -0.5, to 0") << "-0.25" << 128;
        QTest::newRow("-0.75: -1.5, to -2") << "-0.75" << 126;
        QTest::newRow("-0.0000001 means 0") << "-0.0000001" << 128;
        QTest::newRow("decimal comma") << "-41,5" << 45;
        QTest::newRow("no whole part") << ".5" << 129;
        QTest::newRow("no fraction") << "5." << 138;
        QTest::newRow("leading zeros and plus") << "+007" << 142;
        // The range is checked after rounding: 63.7 lies above 63.5, but 127.4 becomes 127 and
        // thus position 255. Checking the typed number first would refuse it, and -64.25 as well.
        QTest::newRow("63.7 rounds to 63.5") << "63.7" << 255;
        QTest::newRow("-64.25: -128.5, to the even -128") << "-64.25" << 0;
        // 127.5 goes to the even 128, which would be position 256 and no longer fits a byte. At
        // the other end -64.26 gives -128.52, rounds to -129 and would be position -1.
        QTest::newRow("63.75: 127.5, to the even 128: too high") << "63.75" << -1;
        QTest::newRow("-64.26: too low") << "-64.26" << -1;
        QTest::newRow("64") << "64" << -1;
        QTest::newRow("-65") << "-65" << -1;
    }
    void angleRounding()
    {
        QFETCH(QString, angle);
        QFETCH(int, position);
        // The first and the last angle field, so that an error in the field index or in the end of
        // the angle range shows. The message counts fields from 1, hence channel + 1.
        for (int channel : {0, 11}) {
            const PastedSteps read = stepsFromText(lineWith(channel, angle));
            if (position < 0) {
                QCOMPARE(notStepsMessage(read),
                         QStringLiteral("Line 1 is not a step: field %1, \"%2\", is outside -64 "
                                        ".. 63.5 degrees.")
                             .arg(channel + 1)
                             .arg(angle));
                QVERIFY(read.steps.isEmpty());
            } else {
                QVERIFY2(read.ok(), qPrintable(notStepsMessage(read)));
                ClipboardStep expected = stepOf({}, 0);
                expected.positions.fill(128);
                // The other channels are expected at 128 because lineWith writes 0 degrees there.
                expected.positions[channel] = std::uint8_t(position);
                QCOMPARE(describe(read.steps), describe({expected}));
            }
        }
    }

    void textRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString good = exampleLine(QStringLiteral("\t"));
        // The common tail of the messages about a wrong number of fields. A change of wording in
        // the program has to be followed here and in the row for decimal commas, which spells it
        // out.
        const QString counts = QStringLiteral(", a step has 13 (twelve angles and a duration).");
        QTest::newRow("nothing") << ""
                                 << "Line 1 is not a step: it is empty.";
        QTest::newRow("only line ends") << "\r\n\r\n"
                                        << "Line 1 is not a step: it is empty.";
        QTest::newRow("an empty line before")
            << "\n" + good << "Line 1 is not a step: it is empty.";
        QTest::newRow("an empty line between") << good + "\n\n" + good + "\n"
                                               << "Line 2 is not a step: it is empty.";
        QTest::newRow("the third line") << good + "\r\n" + good + "\r\nhello\r\n" + good
                                        << "Line 3 is not a step: it has 1 field" + counts;
        QTest::newRow("12 fields")
            << QStringList(12, "0").join('\t') << "Line 1 is not a step: it has 12 fields" + counts;
        QTest::newRow("14 fields")
            << QStringList(14, "0").join('\t') << "Line 1 is not a step: it has 14 fields" + counts;
        QTest::newRow("12 fields between commas")
            << QStringList(12, "0").join(',') << "Line 1 is not a step: it has 12 fields" + counts;
        // The twelve angles and the duration give 13 fields, and the six decimal commas split six
        // of them once more, which makes 19. The message then adds a hint about the mark; the row
        // with twelve plain zeros gets none.
        QTest::newRow("decimal commas between commas")
            << exampleLine(QStringLiteral(","), QStringLiteral(","))
            << "Line 1 is not a step: it has 19 fields, a step has 13 (twelve angles and a "
               "duration); between commas a decimal mark must be a point.";
        QTest::newRow("a word") << lineWith(4, "abc")
                                << "Line 1 is not a step: field 5, \"abc\", is not a number.";
        // The literal is turned into a QString as UTF-8, so this source has to stay stored as
        // UTF-8 for the degree sign to be compared as one character.
        QTest::newRow("a unit") << lineWith(0, "12 °")
                                << "Line 1 is not a step: field 1, \"12 °\", is not a number.";
        QTest::newRow("ms") << lineWith(12, "500 ms")
                            << "Line 1 is not a step: field 13, \"500 ms\", is not a number.";
        // The C library's strtod accepts an exponent, nan, -inf and hexadecimal. This row and the
        // three after it hold that the program's number format is narrower: a sign, digits and one
        // decimal mark.
        QTest::newRow("exponent") << lineWith(1, "1e1")
                                  << "Line 1 is not a step: field 2, \"1e1\", is not a number.";
        QTest::newRow("nan") << lineWith(1, "nan")
                             << "Line 1 is not a step: field 2, \"nan\", is not a number.";
        QTest::newRow("inf") << lineWith(1, "-inf")
                             << "Line 1 is not a step: field 2, \"-inf\", is not a number.";
        QTest::newRow("hex") << lineWith(1, "0x10")
                             << "Line 1 is not a step: field 2, \"0x10\", is not a number.";
        QTest::newRow("two points")
            << lineWith(2, "1.5.2") << "Line 1 is not a step: field 3, \"1.5.2\", is not a number.";
        // A semicolon line permits either mark but only one per field, so "1.234,5" is no number.
        // All 13 fields are wrong, and the first is the one reported.
        QTest::newRow("thousands mark")
            << QStringList(13, "1.234,5").join(';')
            << "Line 1 is not a step: field 1, \"1.234,5\", is not a number.";
        QTest::newRow("a lone minus")
            << lineWith(3, "-") << "Line 1 is not a step: field 4, \"-\", is not a number.";
        QTest::newRow("a lone point")
            << lineWith(3, ".") << "Line 1 is not a step: field 4, \".\", is not a number.";
        QTest::newRow("inner space")
            << lineWith(3, "1 2") << "Line 1 is not a step: field 4, \"1 2\", is not a number.";
        QTest::newRow("an empty field")
            << lineWith(6, "  ") << "Line 1 is not a step: field 7 is empty.";
        // The last TAB opens a 14th, empty field. Only a line with nothing but separators and
        // blanks is passed over at the end; this one has content and must have exactly 13 fields.
        QTest::newRow("a trailing TAB") << good + "\t"
                                        << "Line 1 is not a step: it has 14 fields" + counts;
        // Of the 26 letters the first 21 are shown, then three dots, 24 characters in all. This
        // keeps the message short whatever was pasted.
        QTest::newRow("a long word is cut short")
            << lineWith(0, "abcdefghijklmnopqrstuvwxyz")
            << "Line 1 is not a step: field 1, \"abcdefghijklmnopqrstu...\", is not a number.";
        QTest::newRow("duration too long")
            << lineWith(12, "32768")
            << "Line 1 is not a step: field 13, \"32768\", is outside 0 .. 32767 ms.";
        QTest::newRow("duration negative")
            << lineWith(12, "-1")
            << "Line 1 is not a step: field 13, \"-1\", is outside 0 .. 32767 ms.";
        // A 1 with 400 zeros overflows a double, whose largest value is about 1.8e308. It is still
        // well formed, so it has to be reported as out of range and not as "not a number".
        QTest::newRow("duration beyond a double")
            << lineWith(12, "1" + QString(400, '0'))
            << "Line 1 is not a step: field 13, \"100000000000000000000...\", is outside 0 .. "
               "32767 ms.";
        // In a TAB line this reads as 12.5, a proper number within the range. Unlike an angle, a
        // duration is not rounded but refused.
        QTest::newRow("duration not whole")
            << lineWith(12, "12,5")
            << "Line 1 is not a step: field 13, \"12,5\", is not a whole number of ms.";
        QTest::newRow("angle beyond a double")
            << lineWith(5, "-" + QString(400, '9'))
            << "Line 1 is not a step: field 6, \"-99999999999999999999...\", is outside -64 .. "
               "63.5 degrees.";
    }
    void textRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const PastedSteps read = stepsFromText(text);
        QVERIFY(!read.ok());
        QVERIFY(read.steps.isEmpty());
        QCOMPARE(notStepsMessage(read), message);
    }

    void everyPositionThroughBothForms()
    {
        const QList<ClipboardStep> steps = everyPosition();
        // In the text a position p stands as (p - 128) / 2, exact in halves, so reading it back
        // loses nothing: 45 is written -41.5 and read as 45 again.
        const std::optional<QList<ClipboardStep>> fromBytes = stepsFromBytes(stepsToBytes(steps));
        QVERIFY(fromBytes);
        QCOMPARE(describe(*fromBytes), describe(steps));

        const PastedSteps fromText = stepsFromText(stepsToText(steps));
        QVERIFY2(fromText.ok(), qPrintable(notStepsMessage(fromText)));
        QCOMPARE(describe(fromText.steps), describe(steps));
    }

    // Durations the store cannot hold are written as the nearest it can.
    void durationsAreKeptWithinTheStore()
    {
        // Both writers clamp: 40000 becomes 32767 and -5 becomes 0. The readers refuse such
        // values, so without the clamping the program could not paste its own copy.
        const QList<ClipboardStep> steps = {stepOf({}, 40000), stepOf({}, -5)};
        const QList<ClipboardStep> kept = {stepOf({}, 32767), stepOf({}, 0)};
        // If the bytes are refused, value_or supplies an empty list, and the comparison fails
        // instead of reading an empty optional.
        QCOMPARE(describe(stepsFromBytes(stepsToBytes(steps)).value_or(QList<ClipboardStep>{})),
                 describe(kept));
        QCOMPARE(describe(stepsFromText(stepsToText(steps)).steps), describe(kept));
    }

    // The own form's layout is what another running copy of the program
    // reads: magic, version, count, then 12 positions and the duration per
    // step, high bytes first.
    void ownFormBytes()
    {
        ClipboardStep step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[c] = std::uint8_t(c == 11 ? 255 : c);
        // Two different bytes, so a swapped order shows as "34 12". The 255 in channel 11 likewise
        // shows that the positions are stored as unsigned bytes.
        step.durationMs = 0x1234;
        QCOMPARE(stepsToBytes({step}).toHex(' '),
                 QByteArray("53 53 51 53 01 00 01 00 01 02 03 04 05 06 07 08 09 0a ff 12 34"));
    }

    void everyTruncationIsRefused()
    {
        const QByteArray bytes = twoStepPayload();
        QCOMPARE(bytes.size(), 7 + 2 * 14);
        // At 21 bytes the header and one whole record are there, yet the header counts two steps.
        // A reader that took the complete records it finds would accept that length.
        for (qsizetype n = 0; n < bytes.size(); ++n)
            QVERIFY2(!stepsFromBytes(bytes.left(n)), qPrintable(QString::number(n)));
        QVERIFY(stepsFromBytes(bytes));
    }

    void garbledOwnFormIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Header: magic 0..3, version 4, count 5..6; step 0 at 7..20 (its
        // duration at 19..20), step 1 at 21..34 (duration at 33..34).
        const QByteArray sound = twoStepPayload();
        // Overwrites bytes in a copy of the sound payload. As many bytes go in as come out, so the
        // length stays 35 and the offsets above hold for every row.
        const auto with = [&sound](int at, const QByteArray &bytes) {
            return QByteArray(sound).replace(at, bytes.size(), bytes);
        };
        QTest::newRow("a byte too many") << sound + QByteArray(1, '\0');
        QTest::newRow("another magic") << with(0, "SSQT");
        QTest::newRow("another version") << with(4, QByteArray(1, '\x02'));
        // The length is given because the data holds zero bytes; without it QByteArray would end
        // at the first one. The same goes for the count and duration bytes below.
        QTest::newRow("no steps") << QByteArray("SSQS\x01\x00\x00", 7);
        QTest::newRow("no steps, with a record") << with(5, QByteArray(2, '\0'));
        // The count and the length must agree exactly. One step leaves 14 bytes over and three
        // steps lack 14, while 65535 steps would need 7 + 65535 * 14 = 917497 bytes where 35 are
        // present.
        QTest::newRow("count one short") << with(5, QByteArray("\x00\x01", 2));
        QTest::newRow("count one over") << with(5, QByteArray("\x00\x03", 2));
        QTest::newRow("count far over") << with(5, QByteArray("\xff\xff", 2));
        // Bytes 33..34 hold the second step's duration, and 0x8000 is 32768, one above the limit.
        // The next row puts its value into the first step, so both records are checked.
        QTest::newRow("duration 32768") << with(33, QByteArray("\x80\x00", 2));
        QTest::newRow("duration 65535") << with(19, QByteArray("\xff\xff", 2));
        QTest::newRow("text") << QByteArray("0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");
    }
    void garbledOwnFormIsRefused()
    {
        QFETCH(QByteArray, bytes);
        // The counter must come to the same decision as the reader and fall back to the text. It
        // counts lines without reading them as steps, so "a" and "b" count as two, and the last LF
        // adds none.
        QVERIFY(!stepsFromBytes(bytes));
        // Counted as the text it gives way to.
        QCOMPARE(pastedStepCount(bytes, QStringLiteral("a\nb\n")), qsizetype(2));
    }

    // A paste takes the own form when it reads, the text otherwise.
    void pasteTakesTheOwnFormFirst()
    {
        const ClipboardForms forms = clipboardForms({kExample, stepOf({7}, 60)});
        QCOMPARE(forms.mimeType, QStringLiteral("application/x-servo-sequencer-steps"));
        // The text deliberately holds one step where the own form holds two, so the result tells
        // which of the two forms was taken.
        const QString otherText = exampleLine(QStringLiteral(";")) + "\n";

        PastedSteps read = pastedSteps(forms.ownForm, otherText);
        QVERIFY(read.ok());
        QCOMPARE(describe(read.steps), describe({kExample, stepOf({7}, 60)}));
        QCOMPARE(pastedStepCount(forms.ownForm, otherText), qsizetype(2));

        // 20 bytes end one byte short of the first record. The own form is then dropped as a
        // whole, nothing is salvaged from it, and the reading and the count both turn to the text.
        read = pastedSteps(forms.ownForm.left(20), otherText);
        QVERIFY(read.ok());
        QCOMPARE(describe(read.steps), describe({kExample}));
        QCOMPARE(pastedStepCount(forms.ownForm.left(20), otherText), qsizetype(1));
        // 65535 is the most the 16-bit count can hold. With room for 256 steps the count stops at
        // 257, enough to know that they do not fit. The 2000 lines of repeated text stop there
        // too.
        const QList<ClipboardStep> many(65535, kExample);
        QCOMPARE(pastedStepCount(stepsToBytes(many), otherText), qsizetype(65535));
        QCOMPARE(pastedStepCount(stepsToBytes(many), otherText, 256), qsizetype(257));
        QCOMPARE(pastedStepCount(QByteArray(), forms.text.repeated(1000), 256), qsizetype(257));

        read = pastedSteps(QByteArray(), forms.text);
        QVERIFY(read.ok());
        QCOMPARE(describe(read.steps), describe({kExample, stepOf({7}, 60)}));

        // When neither form can be read, the message is the one for the text, which is what the
        // user can see and correct.
        read = pastedSteps(QByteArray("junk"), QStringLiteral("junk"));
        QCOMPARE(notStepsMessage(read),
                 QStringLiteral("Line 1 is not a step: it has 1 field, a step has 13 (twelve "
                                "angles and a duration)."));
    }
};

// The tests need no window, so the guiless main runs them with a QCoreApplication and without a
// display.
QTEST_GUILESS_MAIN(TestStepClipboard)
#include "tst_stepclipboard.moc"
