// The line kinds, the layout of the two files and field reading, byte for byte.

#include "data/Declaration.h"
#include "files/FieldReader.h"
#include "files/FileFormat.h"
#include "files/StoredText.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace seq;
using namespace seq::files;

// The macro has to stand outside any namespace and name the type in full. It lets the enum be used
// as a column type in the data tables.
Q_DECLARE_METATYPE(seq::files::NumberStatus)
Q_DECLARE_METATYPE(seq::files::TextFault)

namespace {

// Opened without QIODevice::Text, which on Windows would turn CR LF into LF and spoil the byte
// comparison. A missing fixture aborts the run through qFatal, so it cannot pass for an empty
// file.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(SERVO_TEST_SOURCE_DIR "/files/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Reads until next() returns no value. An empty field is still a value, so blank lines appear in
// the list as empty arrays and do not end the loop.
QList<QByteArray> fieldsOf(const QByteArray &bytes)
{
    FieldReader reader(bytes);
    QList<QByteArray> fields;
    while (const std::optional<QByteArrayView> f = reader.next())
        fields << f->toByteArray();
    return fields;
}

} // namespace

// The writer is first held against byte literals and fixtures, so that the later tests can use its
// output as input for the reader. A change of layout therefore shows up in the literal tests as
// well as in the round trips.
class TestFileFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberLines_data();
    void numberLines();
    void stepLineOfCentresAndHalfSecond();
    void stepLineExtremes();
    void textLines_data();
    void textLines();
    void textLengths_data();
    void textLengths();
    void defaultConfigFileMatchesFixture();
    void defaultBufferFileMatchesFixture();
    void bufferFileStartsWithConfigBlock();
    void oneLinePerStep();
    void fields_data();
    void fields();
    void fieldLines();
    void numbers_data();
    void numbers();
    void positions_data();
    void positions();
    void roundTripThroughBytes();
    void bufferFileReadsAsConfigFile();
    void damagedFilesNeverPassBadValues();
};

void TestFileFormat::numberLines_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");
    // The first column is the sign: a space for zero and above, a minus below zero. Digits, one
    // space and CR LF follow, so 127 and -127 take the same seven bytes.
    QTest::newRow("127") << 127 << QByteArray("\x20\x31\x32\x37\x20\x0D\x0A");
    QTest::newRow("-127") << -127 << QByteArray("\x2D\x31\x32\x37\x20\x0D\x0A");
    QTest::newRow("12") << 12 << QByteArray("\x20\x31\x32\x20\x0D\x0A");
    QTest::newRow("0") << 0 << QByteArray("\x20\x30\x20\x0D\x0A");
    // The two ends of the 16-bit range, the widest values parseInt16 accepts on the way back.
    QTest::newRow("32767") << 32767 << QByteArray(" 32767 \r\n");
    QTest::newRow("-32768") << -32768 << QByteArray("-32768 \r\n");
}

void TestFileFormat::numberLines()
{
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(numberLine(value), bytes);
}

void TestFileFormat::stepLineOfCentresAndHalfSecond()
{
    SequenceRecord sequence;
    // Step 4 is filled, not step 0, so a writer that ignored its step argument would be found out.
    // A tab follows each of the thirteen numbers, the last one included.
    for (int c = 0; c < kChannels; ++c)
        sequence.position(c, 4) = 128;
    sequence.StepTime[4] = 500;
    QCOMPARE(stepLine(sequence, 4),
             QByteArray("128\t128\t128\t128\t128\t128\t128\t128\t128\t128\t128\t128\t500\t\r\n"));
}

void TestFileFormat::stepLineExtremes()
{
    SequenceRecord sequence;
    // Gives each channel its own value, so positions written in the wrong order would show.
    // Channel 11 would come to 11 * 23 = 253 and is raised to 255 below to reach the top of the
    // byte.
    for (int c = 0; c < kChannels; ++c)
        sequence.position(c, 0) = static_cast<std::uint8_t>(c * 23);
    sequence.position(0, 0) = 0;
    sequence.position(11, 0) = 255;
    // A negative time carries just its minus sign. Numbers in a step line get no sign column or
    // padding, unlike those numberLine() writes.
    sequence.StepTime[0] = -20;
    QCOMPARE(stepLine(sequence, 0),
             QByteArray("0\t23\t46\t69\t92\t115\t138\t161\t184\t207\t230\t255\t-20\t\r\n"));
}

// The rule for labels and names, and their lines: a text the rule allows
// has a line (`bytes`) and reads back as it was, as a label and as a name;
// any other has none, and a file holding it is not written.
void TestFileFormat::textLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFault>("fault");
    QTest::addColumn<QByteArray>("bytes");
    const TextFault ok = TextFault::None;
    const TextFault bad = TextFault::BadCharacter;
    // Left null on purpose: textLines() takes a null array to mean that the text has no line. The
    // empty text is a different case, as its line is the two bytes of CR LF.
    const QByteArray none;
    QTest::newRow("plain") << QStringLiteral("Ch0") << ok << QByteArray("Ch0\r\n");
    QTest::newRow("empty") << QString() << ok << QByteArray("\r\n");
    QTest::newRow("spaces kept") << QStringLiteral(" Arm  ") << ok << QByteArray(" Arm  \r\n");
    QTest::newRow("quote inside") << QStringLiteral("5\" arm") << ok << QByteArray("5\" arm\r\n");
    QTest::newRow("quotes inside and last")
        << QStringLiteral("a \"b\"") << ok << QByteArray("a \"b\"\r\n");
    // The reader splits fields at commas, so a text with a comma is put in quotes to stay one
    // field. Spaces and inner quotes alone do not call for them.
    QTest::newRow("comma quoted") << QStringLiteral("Arm, left") << ok
                                  << QByteArray("\"Arm, left\"\r\n");
    QTest::newRow("comma alone") << QStringLiteral(",") << ok << QByteArray("\",\"\r\n");
    // Characters above ASCII are written as one Latin-1 byte each, so U+00C4 becomes C4. The
    // no-break space U+00A0 is still allowed, while the control U+0085 further down is not.
    QTest::newRow("latin-1") << QStringLiteral("\u00C4rm \u00B0\u00FF\u00A0") << ok
                             << QByteArray("\xC4rm \xB0\xFF\xA0\r\n");
    QTest::newRow("64 characters")
        << QString(64, QLatin1Char('x')) << ok << QByteArray(64, 'x') + "\r\n";
    QTest::newRow("256 characters") << QString(256, QLatin1Char('x')) << TextFault::TooLong << none;
    // A quote in first place would make the reader take the line as a quoted field, and the text
    // would not come back as it was.
    QTest::newRow("leading quote") << QStringLiteral("\"x") << TextFault::LeadingQuote << none;
    QTest::newRow("quote alone") << QStringLiteral("\"") << TextFault::LeadingQuote << none;
    // The comma would force quotes around the text, and the inner quote would then close them
    // early: the line \"x\",y\" would read as x and y\" instead of one name.
    QTest::newRow("quote and comma") << QStringLiteral("x\",y") << TextFault::QuoteAndComma << none;
    QTest::newRow("comma and quote")
        << QStringLiteral("5\" arm, left") << TextFault::QuoteAndComma << none;
    QTest::newRow("tab") << QStringLiteral("a\tb") << bad << none;
    QTest::newRow("line end") << QStringLiteral("a\r\nb") << bad << none;
    // Built from a QChar so that the string has one character, U+0000; this is not the empty text
    // of the second row.
    QTest::newRow("NUL") << QString(QChar(0)) << bad << none;
    QTest::newRow("DEL") << QStringLiteral("\u007F") << bad << none;
    QTest::newRow("C1 control") << QStringLiteral("\u0085") << bad << none;
    QTest::newRow("euro") << QStringLiteral("\u20AC") << bad << none;
    // One character to the user but two UTF-16 units in a QString, both far above the Latin-1
    // range.
    QTest::newRow("outside the plane") << QStringLiteral("\U0001F600") << bad << none;
}

void TestFileFormat::textLines()
{
    QFETCH(QString, text);
    QFETCH(TextFault, fault);
    QFETCH(QByteArray, bytes);
    QCOMPARE(textFault(text), fault);
    QCOMPARE(textLine(text), bytes.isNull() ? std::optional<QByteArray>() : bytes);

    ConfigData config = ConfigData::from(Configuration());
    // The same text goes in as a label and as a name, so one row tests both places. For a refused
    // text the problem names the label of channel 4, the first of the two in the file.
    config.channelLabel[4] = text;
    config.sequenceName[9] = text;
    QString problem;
    const std::optional<QByteArray> file = writeConfigFile(config, &problem);
    QCOMPARE(file.has_value(), fault == TextFault::None);
    if (!file) {
        QCOMPARE(problem, QStringLiteral("The label of channel 4 %1.").arg(describe(fault)));
        return;
    }
    // The leading CR LF ties the match to the start of a line; without it the bytes could also be
    // found at the tail of a longer line.
    QVERIFY(file->contains("\r\n" + bytes));
    const ReadResult<ConfigData> read = readConfigFile(*file);
    QVERIFY2(read.ok(), qPrintable(read.failure.describe()));
    QCOMPARE(*read.data, config);
}

// The longest label or name is 255 characters, quoted or not, in both
// directions: what is written reads back whole, and a longer text is
// neither written nor read.
void TestFileFormat::textLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("comma"); // written in quotes
    for (const int length : {0, 64, 65, 80, 255, 256}) {
        QTest::addRow("%d characters", length) << length << false;
        // Length 0 gets no quoted row because there is no character to turn into a comma.
        if (length > 0)
            QTest::addRow("%d characters, quoted", length) << length << true;
    }
}

void TestFileFormat::textLengths()
{
    QFETCH(int, length);
    QFETCH(bool, comma);
    const bool storable = length <= 255;
    QString text(length, QLatin1Char('x'));
    // Replaces a character and does not add one, so the length stays the same. The surrounding
    // quotes do not count towards the limit: 255 characters with a comma take 257 bytes before the
    // line end and are still stored.
    if (comma)
        text[length / 2] = QLatin1Char(',');
    Declaration d;
    d.config.ChannelLabel[0] = text;
    d.config.SequenceName[15] = text;
    d.store.StepCount[3] = 1;
    const auto data = BufferData::from(d.config, d.store);

    QString problem;
    const std::optional<QByteArray> written = writeBufferFile(*data, &problem);
    QCOMPARE(written.has_value(), storable);
    if (written) {
        const ReadResult<BufferData> read = readBufferFile(*written);
        QVERIFY2(read.ok(), qPrintable(read.failure.describe()));
        QCOMPARE(read.data->config, data->config);
        QCOMPARE(read.data->config.channelLabel[0], text);
        QCOMPARE(read.data->config.sequenceName[15], text);
        return;
    }
    QCOMPARE(problem, QStringLiteral("The label of channel 0 is longer than 255 characters."));

    // A file that holds the text anyway (written by hand or by another
    // program) is refused at the line of the label, as is its configuration.
    d.config.ChannelLabel[0] = text.mid(1); // one character less

    // The name is emptied so that the label is the sole text at fault, and so that the first x in
    // the file belongs to the label.
    d.config.SequenceName[15] = QString();
    QByteArray file = writeBufferFile(*BufferData::from(d.config, d.store)).value();
    const qsizetype at = file.indexOf('x');
    // Adds back the character taken off above. The writer accepted 255, and this makes 256 behind
    // its back; in the quoted row the x lands after the opening quote, so the field stays well
    // formed.
    file.insert(at, 'x');
    const ReadResult<BufferData> read = readBufferFile(file);
    QCOMPARE(read.failure.fault, Fault::BadText);
    QCOMPARE(read.failure.line, 2);
    // Cutting before "Index" leaves the configuration block alone, which is a complete
    // configuration file and must be refused for the same text.
    const ReadResult<ConfigData> config = readConfigFile(file.left(file.indexOf("Index")));
    QCOMPARE(config.failure.fault, Fault::BadText);
}

void TestFileFormat::defaultConfigFileMatchesFixture()
{
    const Declaration d;
    const QByteArray written = writeConfigFile(ConfigData::from(d.config)).value();
    // Counted before the byte comparison, so a missing or extra line is reported as a number
    // first.
    QCOMPARE(written.count("\r\n"), kConfigLines);
    QCOMPARE(written, fixture("default.cfg"));
}

void TestFileFormat::defaultBufferFileMatchesFixture()
{
    const Declaration d;
    const QByteArray written = writeBufferFile(*BufferData::from(d.config, d.store)).value();
    QCOMPARE(written.count("\r\n"), kBufferFixedLines);
    // No steps are stored by default, so the file ends with the bare heading of the last sequence.
    QVERIFY(written.endsWith("Sequence 15\r\n"));
    QCOMPARE(written, fixture("default.dat"));
}

void TestFileFormat::bufferFileStartsWithConfigBlock()
{
    Declaration d;
    d.config.ChannelLabel[3] = QStringLiteral("Wrist");
    d.config.ConstraintMin[7] = -20;
    d.config.ChannelCount = 5;
    // The comma makes this name a quoted line, so the shared block is compared with a quoted text
    // in it too.
    d.config.SequenceName[15] = QStringLiteral("Wave, twice");
    d.store.StepCount[2] = 3;
    const QByteArray config = writeConfigFile(ConfigData::from(d.config)).value();
    const QByteArray buffer = writeBufferFile(*BufferData::from(d.config, d.store)).value();
    QVERIFY(buffer.startsWith(config));
    // After the configuration come the word Index and the step counts, one number line per
    // sequence. The 3 set for sequence 2 is therefore the third number.
    QVERIFY(buffer.sliced(config.size()).startsWith("Index\r\n 0 \r\n 0 \r\n 3 \r\n"));
}

void TestFileFormat::oneLinePerStep()
{
    Declaration d;
    // Sequences without a value here get a count of zero. The four cover a few steps, none, 256
    // and a single one, which adds 3 + 256 + 1 = 260 lines to the fixed ones.
    d.store.StepCount = {3, 0, 256, 1};
    const QByteArray buffer = writeBufferFile(*BufferData::from(d.config, d.store)).value();
    QCOMPARE(buffer.count("\r\n"), kBufferFixedLines + 3 + 256 + 1);
    // Equal counts mean that no LF stands without its CR.
    QCOMPARE(buffer.count('\n'), buffer.count("\r\n"));
    // Sequence 1 has no steps, so its heading is followed at once by the next. The first step line
    // starts after the heading of sequence 2.
    QVERIFY(buffer.contains("Sequence 1\r\nSequence 2\r\n0\t0\t"));
    QVERIFY(buffer.endsWith("Sequence 3\r\n0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\r\n"
                            "Sequence 4\r\nSequence 5\r\nSequence 6\r\nSequence 7\r\n"
                            "Sequence 8\r\nSequence 9\r\nSequence 10\r\nSequence 11\r\n"
                            "Sequence 12\r\nSequence 13\r\nSequence 14\r\nSequence 15\r\n"));
}

void TestFileFormat::fields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    // No bytes give no fields, whereas a line end with nothing before it gives one empty field, as
    // the "empty lines" row shows.
    QTest::newRow("nothing") << QByteArray() << L{};
    QTest::newRow("lines") << QByteArray("a\r\nbc\r\n") << L{"a", "bc"};
    QTest::newRow("bare LF") << QByteArray("a\nb\n") << L{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nlast") << L{"a", "last"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\nx\r\n") << L{"", "", "x"};
    QTest::newRow("comma splits") << QByteArray("Arm, left\r\n") << L{"Arm", " left"};
    // A comma always has a field after it, so one at the end of a line adds an empty field before
    // the next line starts.
    QTest::newRow("comma at line end") << QByteArray("a,\r\nb\r\n") << L{"a", "", "b"};
    QTest::newRow("tab does not split") << QByteArray("1\t2\t\r\n") << L{"1\t2\t"};
    QTest::newRow("spaces kept") << QByteArray(" 12 \r\n  \r\n") << L{" 12 ", "  "};
    // CR is dropped only as part of a CR LF pair. Alone, or before a comma, it stays in the field.
    QTest::newRow("lone CR inside") << QByteArray("a\rb\r\n") << L{"a\rb"};
    QTest::newRow("CR before comma") << QByteArray("a\r,b") << L{"a\r", "b"};
    QTest::newRow("quoted comma") << QByteArray("\"Arm, left\"\r\nx\r\n") << L{"Arm, left", "x"};
    QTest::newRow("quoted empty") << QByteArray("\"\"\r\n") << L{""};
    // Once the quote closes, the rest up to the next comma or line end is thrown away: cd is lost
    // and ef is the next field.
    QTest::newRow("after closing quote dropped") << QByteArray("\"ab\"cd,ef\r\n") << L{"ab", "ef"};
    // An open quote keeps its commas but does not run past the line end, so a damaged name cannot
    // swallow the lines that follow it.
    QTest::newRow("quote left open") << QByteArray("\"ab,cd\r\nx") << L{"ab,cd", "x"};
    QTest::newRow("quote open at end") << QByteArray("\"ab") << L{"ab"};
    QTest::newRow("quote inside plain field") << QByteArray("5\" arm\r\n") << L{"5\" arm"};
    // A quote opens a quoted field only as the very first character. After a space it is plain
    // text and the comma splits as usual.
    QTest::newRow("quote after space") << QByteArray(" \"a,b\"\r\n") << L{" \"a", "b\""};
    // The explicit lengths carry the NUL through: six bytes with the line end, four in the field.
    QTest::newRow("latin-1 bytes")
        << QByteArray("\xC4\xFF\x00z\r\n", 6) << L{QByteArray("\xC4\xFF\x00z", 4)};
}

void TestFileFormat::fields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(fieldsOf(bytes), expected);
}

void TestFileFormat::fieldLines()
{
    FieldReader reader(QByteArrayView("a,b\r\n\r\n\"c,d\"\r\ne"));
    QList<int> lines;
    while (reader.next())
        lines << reader.line();
    QCOMPARE(lines, (QList<int>{1, 1, 2, 3, 4}));
}

void TestFileFormat::numbers_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<NumberStatus>("status");
    QTest::addColumn<int>("value");
    const NumberStatus ok = NumberStatus::Ok;
    const NumberStatus nan = NumberStatus::NotANumber;
    const NumberStatus range = NumberStatus::OutOfRange;
    QTest::newRow("number line") << QByteArray(" 127 ") << ok << 127;
    QTest::newRow("negative line") << QByteArray("-127 ") << ok << -127;
    QTest::newRow("bare") << QByteArray("12") << ok << 12;
    QTest::newRow("tabs around") << QByteArray("\t7\t") << ok << 7;
    QTest::newRow("plus") << QByteArray("+5") << ok << 5;
    // More digits than a 16-bit number can have, yet the value is 12, so the range must be judged
    // by value and not by length.
    QTest::newRow("leading zeros") << QByteArray("0000000000000012") << ok << 12;
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, with the same rule below
    // zero.
    QTest::newRow("12.5 to even") << QByteArray("12.5") << ok << 12;
    QTest::newRow("13.5 to even") << QByteArray("13.5") << ok << 14;
    QTest::newRow("-12.5 to even") << QByteArray("-12.5") << ok << -12;
    QTest::newRow("-13.5 to even") << QByteArray("-13.5") << ok << -14;
    QTest::newRow("0.5") << QByteArray("0.5") << ok << 0;
    // The final 1 is too small for a double, which would hold exactly 2.5 and round to the even 2.
    // Getting 3 needs the decimal digits themselves to be looked at.
    QTest::newRow("just above half") << QByteArray("2.5000000000000000000001") << ok << 3;
    QTest::newRow("just below half") << QByteArray("2.4999999999999999999999") << ok << 2;
    QTest::newRow("point first") << QByteArray(".7") << ok << 1;
    QTest::newRow("point last") << QByteArray("5.") << ok << 5;
    QTest::newRow("minus zero") << QByteArray("-0") << ok << 0;
    QTest::newRow("largest") << QByteArray("32767") << ok << 32767;
    QTest::newRow("smallest") << QByteArray("-32768") << ok << -32768;
    // The range applies after rounding. -32768.5 goes to the even -32768 and fits, while 32767.5
    // goes to 32768 and does not.
    QTest::newRow("rounds to smallest") << QByteArray("-32768.5") << ok << -32768;
    QTest::newRow("rounds past largest") << QByteArray("32767.5") << range << 0;
    QTest::newRow("32768") << QByteArray("32768") << range << 0;
    QTest::newRow("40000") << QByteArray("40000") << range << 0;
    // 400 digits must be reported as out of range and not wrap round to some small number. Failed
    // rows expect the value 0 along with their status.
    QTest::newRow("huge") << QByteArray(400, '9') << range << 0;
    QTest::newRow("empty") << QByteArray() << nan << 0;
    QTest::newRow("blank") << QByteArray("  ") << nan << 0;
    QTest::newRow("minus alone") << QByteArray("-") << nan << 0;
    QTest::newRow("point alone") << QByteArray(".") << nan << 0;
    QTest::newRow("exponent") << QByteArray("1e3") << nan << 0;
    QTest::newRow("inner space") << QByteArray("12 3") << nan << 0;
    QTest::newRow("minus after digits") << QByteArray("12-") << nan << 0;
    QTest::newRow("comma decimal") << QByteArray("12,5") << nan << 0;
    QTest::newRow("letters") << QByteArray("Ch0") << nan << 0;
    QTest::newRow("nan") << QByteArray("nan") << nan << 0;
    // The length of 2 keeps the NUL in the field; measured as a C string it would be a plain 1 and
    // parse.
    QTest::newRow("nul") << QByteArray("1\0", 2) << nan << 0;
}

void TestFileFormat::numbers()
{
    QFETCH(QByteArray, field);
    QFETCH(NumberStatus, status);
    QFETCH(int, value);
    const ParsedNumber parsed = parseInt16(field);
    QCOMPARE(parsed.status, status);
    QCOMPARE(int(parsed.value), value);
}

void TestFileFormat::positions_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<NumberStatus>("status");
    QTest::addColumn<int>("value");
    const NumberStatus ok = NumberStatus::Ok;
    const NumberStatus range = NumberStatus::OutOfRange;
    QTest::newRow("0") << QByteArray("0") << ok << 0;
    QTest::newRow("255") << QByteArray("255") << ok << 255;
    // Positions are rounded down, unlike the numbers above: 12.9 gives 12, where parseInt16 would
    // give 13. That is why 255.9 is still within the byte and -0.5 falls to -1, outside it.
    QTest::newRow("rounded down") << QByteArray("12.9") << ok << 12;
    QTest::newRow("255.9") << QByteArray("255.9") << ok << 255;
    QTest::newRow("spaces") << QByteArray(" 128 ") << ok << 128;
    QTest::newRow("minus zero") << QByteArray("-0.0") << ok << 0;
    QTest::newRow("256") << QByteArray("256") << range << 0;
    QTest::newRow("-0.5 floors to -1") << QByteArray("-0.5") << range << 0;
    QTest::newRow("-1") << QByteArray("-1") << range << 0;
    QTest::newRow("empty") << QByteArray() << NumberStatus::NotANumber << 0;
}

void TestFileFormat::positions()
{
    QFETCH(QByteArray, field);
    QFETCH(NumberStatus, status);
    QFETCH(int, value);
    const ParsedNumber parsed = parsePosition(field);
    QCOMPARE(parsed.status, status);
    QCOMPARE(int(parsed.value), value);
}

void TestFileFormat::roundTripThroughBytes()
{
    Declaration d;
    for (int n = 0; n < kSequences; ++n) {
        // Gives the sequences different counts, from 0 for sequence 0 to 16 for sequence 15 (135 %
        // 17), so steps stored under the wrong sequence would be noticed.
        d.store.StepCount[n] = static_cast<std::int16_t>(n * 9 % 17);
        for (int k = 0; k < d.store.StepCount[n]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                d.store.Sequences[n].position(c, k) =
                    static_cast<std::uint8_t>((n * 31 + k * 7 + c) % 256);
            d.store.Sequences[n].StepTime[k] = static_cast<std::int16_t>(n * 1000 - k * 77);
        }
        // Odd sequences get a name that has to be quoted and even ones an empty line, so both
        // forms alternate through the block.
        d.config.SequenceName[n] = n % 2 ? QStringLiteral("Seq, %1").arg(n) : QString();
    }
    for (int c = 0; c < kChannels; ++c) {
        d.config.ChannelLabel[c] = QStringLiteral("L%1 \u00E9").arg(c);
        d.config.ConstraintMax[c] = static_cast<std::int16_t>(100 - c);
        d.config.ConstraintMin[c] = static_cast<std::int16_t>(-100 + 2 * c);
    }
    // Zero channels is the lower end of the accepted range and must survive the trip.
    d.config.ChannelCount = 0;
    const std::unique_ptr<BufferData> original = BufferData::from(d.config, d.store);

    const ReadResult<BufferData> read = readBufferFile(writeBufferFile(*original).value());
    QVERIFY2(read.ok(), qPrintable(read.failure.describe()));
    QCOMPARE(read.data->config, original->config);
    QCOMPARE(read.data->stepCount, original->stepCount);
    for (int n = 0; n < kSequences; ++n) {
        // Compares up to the stored count, since steps beyond it have no line in the file.
        for (int k = 0; k < original->stepCount[n]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(read.data->sequences[n].position(c, k),
                         original->sequences[n].position(c, k));
            QCOMPARE(read.data->sequences[n].StepTime[k], original->sequences[n].StepTime[k]);
        }
    }
}

void TestFileFormat::bufferFileReadsAsConfigFile()
{
    Declaration d;
    d.config.ChannelLabel[0] = QStringLiteral("Base");
    d.config.ChannelCount = 3;
    // Two steps put step lines after the configuration block. The configuration reader has to stop
    // at the end of its block and not object to what follows.
    d.store.StepCount[0] = 2;
    const ReadResult<ConfigData> read =
        readConfigFile(writeBufferFile(*BufferData::from(d.config, d.store)).value());
    QVERIFY2(read.ok(), qPrintable(read.failure.describe()));
    QCOMPARE(*read.data, ConfigData::from(d.config));
}

// Damaged copies of a good file either load or are refused; what loads is
// always within the ranges the rest of the program relies on.
void TestFileFormat::damagedFilesNeverPassBadValues()
{
    Declaration d;
    d.store.StepCount = {4, 0, 3};
    d.config.SequenceName[2] = QStringLiteral("a, b");
    const QByteArray good = writeBufferFile(*BufferData::from(d.config, d.store)).value();
    // The fixed seed makes the same damage on each run, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    const QByteArray specials("\r\n,\t\"-. 0123456789");
    int loaded = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(random.bounded(4));
        // An earlier edit may have cut the file to nothing, which would leave no position to pick,
        // so the loop stops there.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = random.bounded(int(bytes.size()));
            // About half the time the byte is one that means something to the reader, such as a
            // quote, comma, line end or digit. Purely random bytes would seldom hit those paths.
            const char c = random.bounded(2) ? specials.at(random.bounded(int(specials.size())))
                                             : char(random.bounded(256));
            switch (random.bounded(4)) {
            case 0:
                bytes[at] = c;
                break;
            case 1:
                bytes.insert(at, c);
                break;
            case 2:
                // Takes out 1 to 8 bytes, which can join two lines. Near the end QByteArray
                // removes just what is left.
                bytes.remove(at, 1 + random.bounded(8));
                break;
            default:
                bytes.truncate(at);
                break;
            }
        }
        const ReadResult<BufferData> read = readBufferFile(bytes);
        const ReadResult<ConfigData> config = readConfigFile(bytes);
        QCOMPARE(read.ok(), read.failure.fault == Fault::None);
        QCOMPARE(config.ok(), config.failure.fault == Fault::None);
        if (!read.ok())
            continue;
        ++loaded;
        // Holds in one direction: a buffer file that loads must also load as a configuration, with
        // equal contents. The reverse is not asked, as damage after the block may spoil only the
        // buffer.
        QVERIFY(config.ok());
        QCOMPARE(*config.data, read.data->config);
        int total = 0;
        for (std::int16_t count : read.data->stepCount) {
            // The count bounds how many steps are read from a sequence, so a negative or too large
            // one would lead past its arrays. The sum has a limit of its own, checked after the
            // loop.
            QVERIFY(count >= 0 && count <= kSteps);
            total += count;
        }
        QVERIFY(total <= kMaxTotalSteps);
        QVERIFY(read.data->config.channelCount >= 0 && read.data->config.channelCount <= kChannels);
    }
    // Without this the test would pass even if every damaged file were refused and the range
    // checks above never ran.
    QVERIFY(loaded > 0); // some edits (in names, after the end) leave a good file
}

// Runs without a QCoreApplication, as nothing here needs an event loop or application settings.
QTEST_APPLESS_MAIN(TestFileFormat)
#include "tst_fileformat.moc"
