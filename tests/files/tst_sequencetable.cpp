// A sequence as a CSV or JSON table and back, and which of the two files
// some bytes are.

#include "data/RowText.h"
#include "edits/StepClipboard.h"
#include "files/FileFormat.h"
#include "files/FileKind.h"
#include "files/SequenceTable.h"
#include "link/Commands.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace seq;
using namespace seq::files;

// Makes FileKind known to Qt's meta-type system, so that fileKinds_data() can keep it in a table
// column and QFETCH can take it out again in fileKinds().
Q_DECLARE_METATYPE(seq::files::FileKind)

namespace {

// Reads a test file whole. QVERIFY leaves a function with a bare return and so cannot be used in
// one that returns a value; a file that does not open ends the run through qFatal, rather than
// handing empty bytes to the tests.
QByteArray fixture(const char *name)
{
    // The macro has to expand to a string literal, because the compiler joins it to the folder's
    // text inside QStringLiteral.
    QFile file(QStringLiteral(SERVO_TEST_SOURCE_DIR "/files/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Gives Ch0 to Ch11, the names kHeader spells out. Tests that need an awkward label start from
// these and overwrite one or two entries.
std::array<QString, kChannels> defaultLabels()
{
    std::array<QString, kChannels> labels;
    for (int c = 0; c < kChannels; ++c)
        labels[c] = QStringLiteral("Ch%1").arg(c);
    return labels;
}

// Twelve channel columns and the duration make thirteen fields. csvLayout() compares this text
// with an export of no steps, so tables built on it here begin as exported ones do.
const QByteArray kHeader = "Ch0,Ch1,Ch2,Ch3,Ch4,Ch5,Ch6,Ch7,Ch8,Ch9,Ch10,Ch11,Time (ms)\n";

// A CSV of the header and `rows`, each row the text of twelve angles and a
// duration.
QByteArray csvOf(const QList<QByteArray> &rows)
{
    QByteArray out = kHeader;
    for (const QByteArray &row : rows)
        out += row + '\n';
    return out;
}

// Twelve angles of 0 degrees, which is kCentre as a position. The duration is text rather than a
// number, so that the refusal tests can pass "32768" or "12.5" through it.
QByteArray centreRow(const QByteArray &duration = "100")
{
    return "0,0,0,0,0,0,0,0,0,0,0,0," + duration;
}

// Every position and both duration limits, 256 distinct steps.
TableSteps everyKindOfStep()
{
    TableSteps steps(kSteps);
    for (int k = 0; k < kSteps; ++k) {
        // The remainder is at most 254, so positions run from 1 to 255 and 0 does not occur;
        // replaceSequenceInABuffer() relies on that to recognise cleared steps. With 21 between
        // channels, the last is offset by 231, so the twelve values within a step all differ.
        for (int c = 0; c < kChannels; ++c)
            steps[k].positions[c] = std::uint8_t(1 + (k + c * 21) % 255);
        // Steps 0 and 255 hold the same positions, since 255 % 255 is 0. Their durations, 0 and 20
        // * 255 + 3 = 5103, keep them distinct.
        steps[k].durationMs = k == 0 ? 0 : k == 1 ? kMaxStepMs : 20 * k + 3;
    }
    return steps;
}

// The steps a paste of `text` takes, as table steps.
TableRead pasted(const QString &text)
{
    // The paste has its own result type. Its steps, failed line and reason are copied into a
    // TableRead, so that a test can compare a paste with an import directly.
    const PastedSteps read = stepsFromText(text);
    TableRead table;
    table.line = read.failedLine;
    table.reason = read.reason;
    for (const ClipboardStep &step : read.steps)
        table.steps << TableStep{step.positions, step.durationMs};
    return table;
}

// Two steps: every kind of angle of the program's text, and a duration.
TableSteps twoSteps()
{
    TableSteps steps(2);
    // As angles these are -64, -63.5, -41.5, -0.5, 0, 0.5, 12, 30.5, 45, 60, 63 and 63.5: both
    // ends, both sides of the centre, whole and half degrees.
    steps[0].positions = {0, 1, 45, 127, 128, 129, 152, 189, 218, 248, 254, 255};
    steps[0].durationMs = 500;
    steps[1].positions.fill(kCentre);
    steps[1].positions[11] = 131;
    steps[1].durationMs = 20;
    return steps;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row and takes its values with QFETCH.
class TestSequenceTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The labels head the columns; a label holding a comma or a quote is
    // quoted so that a spreadsheet reads it as one field.
    void csvLayout()
    {
        std::array<QString, kChannels> labels = defaultLabels();
        labels[0] = QStringLiteral("Elbow, left");
        labels[1] = QStringLiteral("Grip \"G\"");
        TableStep step;
        step.positions.fill(kCentre);
        step.positions[0] = 1;
        step.positions[1] = 255;
        step.positions[2] = 127;
        step.durationMs = 500;
        // The angle is (position - 128) / 2: 1 gives -63.5, 255 gives 63.5 and 127 gives -0.5.
        // Whole angles carry no decimal point, and a quote inside a quoted label is doubled.
        QCOMPARE(sequenceToCsv({step}, labels),
                 QByteArray("\"Elbow, left\",\"Grip \"\"G\"\"\",Ch2,Ch3,Ch4,Ch5,Ch6,Ch7,Ch8,Ch9,"
                            "Ch10,Ch11,Time (ms)\n"
                            "-63.5,63.5,-0.5,0,0,0,0,0,0,0,0,0,500\n"));
        // No steps still give the header row with its line end.
        QCOMPARE(sequenceToCsv({}, defaultLabels()), kHeader);
    }

    // What is written reads back as it was, the odd labels included.
    void csvRoundTrip()
    {
        std::array<QString, kChannels> labels = defaultLabels();
        labels[5] = QStringLiteral("Neck, \"upper\"?");
        // The byte e9 is an accented letter in Latin-1, so the header holds a character outside
        // ASCII as well as the quoted comma and quotes of the label before it.
        labels[6] = QString::fromLatin1("Schulter \xe9");
        const TableSteps steps = everyKindOfStep();
        const TableRead read = sequenceFromCsv(sequenceToCsv(steps, labels));
        QVERIFY2(read.ok(), qPrintable(read.describe()));
        QCOMPARE(read.steps, steps);
    }

    // Everything a buffer file holds goes out and comes back: position 0
    // (-64 degrees) and durations of either sign.
    void everyStoredValueReadsBack()
    {
        TableSteps steps(kSteps);
        for (int k = 0; k < kSteps; ++k) {
            // Within one channel the 256 steps run through all 256 values once, 0 included, each
            // channel starting 21 further on than the one before.
            for (int c = 0; c < kChannels; ++c)
                steps[k].positions[c] = std::uint8_t((k + c * 21) % 256);
            // The largest product is 127 * 255 = 32385, which still fits the signed 16 bits of a
            // stored duration. Steps 0 to 2 take the lowest value, -1 and the upper limit instead.
            steps[k].durationMs = k == 0 ? -32768 : k == 1 ? -1 : k == 2 ? kMaxStepMs : 127 * k;
        }
        // Checks the test data itself: position 0 is the value this test adds over
        // everyKindOfStep(), and a changed formula could lose it unnoticed.
        QCOMPARE(steps[0].positions[0], std::uint8_t(0));
        const TableRead read = sequenceFromCsv(sequenceToCsv(steps, defaultLabels()));
        QVERIFY2(read.ok(), qPrintable(read.describe()));
        QCOMPARE(read.steps, steps);
    }

    // A paste into the step list and an import read the same tables alike:
    // with or without the header row, split at commas, semicolons or TABs,
    // with decimal points or commas.
    void pasteAndImportReadTheSameTables_data()
    {
        QTest::addColumn<QByteArray>("text");
        std::array<QString, kChannels> labels = defaultLabels();
        labels[0] = QStringLiteral("Hip, right");
        labels[1] = QStringLiteral("Knee \"R\"; left");
        const QByteArray exported = sequenceToCsv(twoSteps(), labels);
        // The first line end closes the header, as no label here contains one; what remains is the
        // two step rows.
        const QByteArray rows = exported.mid(exported.indexOf('\n') + 1);
        QTest::newRow("as export writes it") << exported;
        QTest::newRow("without the header") << rows;
        QByteArray semicolons = exported;
        // The order matters: separators change first, then decimal points. "-63.5,0" becomes
        // "-63.5;0" and then "-63,5;0". The other way round, the new decimal commas would turn
        // into semicolons too and split the angles.
        semicolons.replace(',', ';').replace('.', ',');
        // The replacement has also changed the comma inside the first label, so that label is
        // simplified. The second keeps its quoted semicolon and doubled quotes, so a separator
        // inside quotes is still covered.
        semicolons.replace("\"Hip; right\"", "Hip");
        QTest::newRow("semicolons, decimal commas") << semicolons;
        // replace() changes the array it is called on, hence the copy of the const export. Decimal
        // points stay as they are in this variant.
        QByteArray tabs = QByteArray(exported).replace(',', '\t').replace("\n", "\r\n");
        tabs.replace("\"Hip\t right\"", "Hip");
        QTest::newRow("TABs, CR LF") << tabs;
        // Thirteen headings that are not the exporter's own, over rows with semicolons and decimal
        // points: neither the heading texts nor a decimal comma may be required.
        QTest::newRow("a spreadsheet's header, semicolons")
            << QByteArray("A;B;C;D;E;F;G;H;I;J;K;L;Duration\n") +
                   QByteArray(rows).replace(',', ';');
    }
    void pasteAndImportReadTheSameTables()
    {
        QFETCH(QByteArray, text);
        const TableRead imported = sequenceFromCsv(text);
        QVERIFY2(imported.ok(), qPrintable(imported.describe()));
        QCOMPARE(imported.steps, twoSteps());
        // The import takes bytes and the paste takes text, so the same table is decoded as UTF-8
        // first. Both must give equal steps.
        const TableRead paste = pasted(QString::fromUtf8(text));
        QVERIFY2(paste.ok(), qPrintable(paste.reason));
        QCOMPARE(paste.steps, twoSteps());
    }

    // One step per object, the angles as numbers.
    void json()
    {
        // The first three steps carry the durations 0, kMaxStepMs and 43, so both the smallest and
        // the largest of that set are written.
        TableSteps steps = everyKindOfStep().mid(0, 3);
        const QByteArray bytes = sequenceToJson(steps);
        QCOMPARE(bytes.count('\n'), 5); // "[", three objects, "]"
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray array = document.array();
        QCOMPARE(array.size(), 3);
        for (int k = 0; k < 3; ++k) {
            const QJsonObject object = array[k].toObject();
            // The fallback of -1 makes a missing or non-numeric member fail. With the usual
            // fallback of 0, step 0 and its duration of 0 would pass without being there.
            QCOMPARE(object.value("step").toInt(-1), k);
            QCOMPARE(object.value("durationMs").toInt(-1), steps[k].durationMs);
            const QJsonArray angles = object.value("angles").toArray();
            QCOMPARE(angles.size(), kChannels);
            // Half degrees are exact in binary floating point, so the comparison needs no
            // tolerance beyond that of QCOMPARE.
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(angles[c].toDouble(), (steps[k].positions[c] - kCentre) / 2.0);
        }
        QCOMPARE(QJsonDocument::fromJson(sequenceToJson({})).array().size(), 0);
    }

    // Angles become positions as the angle boxes make them: twice the angle
    // plus 128, rounded down. A table holds the angles of positions,
    // -64 .. 63.5, and refuses one above (the boxes round it down).
    void anglesAsTheBoxesTakeThem_data()
    {
        QTest::addColumn<QString>("angle");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("inTable");
        QTest::newRow("half") << "-41.5" << 45 << true;
        QTest::newRow("lowest") << "-63.5" << 1 << true;
        QTest::newRow("highest") << "63.5" << 255 << true;
        // 2 * 10.3 + 128 is 148.6, taken down to 148.
        QTest::newRow("between, down") << "10.3" << 148 << true;
        // 2 * -0.3 + 128 is 127.4, so 127. Cutting -0.6 to 0 before adding 128 would give 128
        // instead: the rounding goes down, not towards zero.
        QTest::newRow("negative between, down") << "-0.3" << 127 << true;
        // 2 * 63.9 + 128 is 255.8. The box makes that 255, but the table refuses it, as no
        // position has an angle above 63.5.
        QTest::newRow("just below the top") << "63.9" << 255 << false;
        QTest::newRow("sign") << "+5" << 138 << true;
        QTest::newRow("leading point") << ".5" << 129 << true;
        QTest::newRow("degree sign") << QString::fromUtf8("12 \u00B0") << 152 << true;
        QTest::newRow("spaces") << "  7  " << 142 << true;
    }
    void anglesAsTheBoxesTakeThem()
    {
        QFETCH(QString, angle);
        QFETCH(int, position);
        QFETCH(bool, inTable);
        QCOMPARE(positionOfAngle(angle), std::optional<std::uint8_t>(position));
        // The text with a degree sign is left out for this function; the other two ways of reading
        // an angle are checked with it.
        if (!angle.contains(QChar(0x00B0)))
            QCOMPARE(positionFromAngleText(angle), position);
        // The angle goes into the fourth field, which is why channel 3 is read back below. The
        // other channels are 0 degrees.
        const TableRead read =
            sequenceFromCsv(csvOf({"0,0,0," + angle.toUtf8() + ",0,0,0,0,0,0,0,0,20"}));
        if (!inTable) {
            QVERIFY(read.reason.contains("is outside -64 .. 63.5 degrees"));
            return;
        }
        QVERIFY2(read.ok(), qPrintable(read.describe()));
        QCOMPARE(read.steps.value(0).positions[3], std::uint8_t(position));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty file") << QByteArray() << 1 << "there is no header row";
        QTest::newRow("short header")
            << QByteArray("Ch0,Ch1\n") << 1 << "the header row has 2 fields";
        QTest::newRow("short row")
            << csvOf({centreRow(), "0,0,0,0,0,0,0,0,0,0,0,100"}) << 3 << "12 fields, a step has 13";
        QTest::newRow("long row") << csvOf({centreRow() + ",1"}) << 2 << "14 fields";
        QTest::newRow("angle below position 0") << csvOf({"-64.5,0,0,0,0,0,0,0,0,0,0,0,20"}) << 2
                                                << "field 1, \"-64.5\", is outside -64 .. 63.5";
        // 2 * 63.75 + 128 is 255.5, which rounding down would bring to a valid 255. The limit
        // therefore has to be checked on the angle, not on the rounded position.
        QTest::newRow("angle above 63.5") << csvOf({"0,0,0,63.75,0,0,0,0,0,0,0,0,20"}) << 2
                                          << "field 4, \"63.75\", is outside -64 .. 63.5 degrees";
        QTest::newRow("angle below -64") << csvOf({"0,0,0,-64.25,0,0,0,0,0,0,0,0,20"}) << 2
                                         << "field 4, \"-64.25\", is outside -64 .. 63.5 degrees";
        QTest::newRow("angle of position 256")
            << csvOf({"0,64,0,0,0,0,0,0,0,0,0,0,20"}) << 2 << "field 2, \"64\", is outside";
        QTest::newRow("not an angle")
            << csvOf({"0,0,abc,0,0,0,0,0,0,0,0,0,20"}) << 2 << "field 3, \"abc\", is not an angle";
        // 1e1 would be 10, well within range; it is refused for the way it is written.
        QTest::newRow("exponent") << csvOf({"0,0,0,1e1,0,0,0,0,0,0,0,0,20"}) << 2
                                  << "field 4, \"1e1\", is not an angle";
        // Here commas separate the fields, so a decimal comma is not accepted even when quotes
        // hold the field together. Tables split at semicolons do take it.
        QTest::newRow("decimal comma") << csvOf({"0,0,0,0,0,0,0,0,0,0,0,\"1,5\",20"}) << 2
                                       << "field 12, \"1,5\", is not an angle";
        QTest::newRow("empty angle")
            << csvOf({",0,0,0,0,0,0,0,0,0,0,0,20"}) << 2 << "field 1, \"\", is not an angle";
        QTest::newRow("duration too negative")
            << csvOf({centreRow("-32769")}) << 2
            << "field 13, \"-32769\", is outside -32768 .. 32767 ms";
        QTest::newRow("duration too long") << csvOf({centreRow("32768")}) << 2
                                           << "field 13, \"32768\", is outside -32768 .. 32767 ms";
        QTest::newRow("fraction of a ms")
            << csvOf({centreRow("12.5")}) << 2 << "field 13, \"12.5\", is not a whole number of ms";
        // An empty row is refused only because a step follows it; otherWritersAccepted() has empty
        // rows at the end, which are ignored.
        QTest::newRow("empty row between")
            << csvOf({centreRow(), "", centreRow()}) << 3 << "the row is empty";
        QTest::newRow("quote left open")
            << QByteArray(kHeader + "\"0,0\n") << 2 << "a quoted field is never closed";
        QTest::newRow("quote inside a field")
            << csvOf({"0,0\"1,0,0,0,0,0,0,0,0,0,0,20"}) << 2 << "a double quote inside a field";
        QTest::newRow("text after a quote")
            << csvOf({"\"0\"x,0,0,0,0,0,0,0,0,0,0,0,20"}) << 2 << "text follows a closing quote";
        QList<QByteArray> tooMany(kSteps + 1, centreRow());
        QTest::newRow("257 steps") << csvOf(tooMany) << kSteps + 2 << "more than 256 steps";
        // The rows are read one by one and the first refused ends the
        // reading: what comes after it is never split, however long.
        QTest::newRow("a step before a row that cannot be split")
            << csvOf({"99,0,0,0,0,0,0,0,0,0,0,0,20", "\"0\"x,0,0,0,0,0,0,0,0,0,0,0,20"}) << 2
            << "field 1, \"99\", is outside -64 .. 63.5 degrees";
        QList<QByteArray> tooManyThenBroken(kSteps + 1, centreRow());
        tooManyThenBroken << "\"0";
        QTest::newRow("257 steps, then a quote never closed")
            << csvOf(tooManyThenBroken) << kSteps + 2 << "more than 256 steps";
        QList<QByteArray> emptyThenSteps{centreRow(), "", ""};
        emptyThenSteps << tooMany;
        QTest::newRow("empty rows between, the first refused")
            << csvOf(emptyThenSteps) << 3 << "the row is empty";
    }

    // The first row that breaks a rule refuses the whole table, and says
    // where and why.
    void refusals()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(QString, reason);
        const TableRead read = sequenceFromCsv(csv);
        QVERIFY(!read.ok());
        // Rows accepted before the refused one must not come back either: a caller gets the whole
        // table or no steps.
        QVERIFY(read.steps.isEmpty());
        QCOMPARE(read.line, line);
        QVERIFY2(read.reason.startsWith(reason), qPrintable(read.reason));
        QVERIFY(read.describe().startsWith(QStringLiteral("line %1: ").arg(line)));
    }

    // What spreadsheets and other tools write: CR LF or CR, a byte-order
    // mark, quoted numbers, empty rows at the end, and a label that holds a
    // line end (the rows after it are counted from the right line).
    void otherWritersAccepted()
    {
        // The row ",," at the end has separators but no content and counts as empty, like the
        // blank line before it. That leaves two steps, the second with 2 * 1.5 + 128 = 131 on
        // channel 0.
        const QByteArray crlf = "\xEF\xBB\xBF" + QByteArray(kHeader).replace("\n", "\r\n") +
                                centreRow() +
                                "\r\n\"1.5\",0,0,0,0,0,0,0,0,0,0,0,\"40\"\r\n\r\n,,\r\n";
        TableRead read = sequenceFromCsv(crlf);
        QVERIFY2(read.ok(), qPrintable(read.describe()));
        QCOMPARE(read.steps.size(), 2);
        QCOMPARE(read.steps[1].positions[0], std::uint8_t(131));
        QCOMPARE(read.steps[1].durationMs, 40);

        const QByteArray cr = QByteArray(kHeader).replace("\n", "\r") + centreRow() + "\r";
        read = sequenceFromCsv(cr);
        QVERIFY2(read.ok(), qPrintable(read.describe()));
        QCOMPARE(read.steps.size(), 1);

        const QByteArray multiline = "\"Left\nElbow\",Ch1,Ch2,Ch3,Ch4,Ch5,Ch6,Ch7,Ch8,Ch9,Ch10,"
                                     "Ch11,Time (ms)\n" +
                                     centreRow() + "\n" + centreRow("x") + "\n";
        read = sequenceFromCsv(multiline);
        QCOMPARE(read.line, 4);
        // A header without steps is a valid, empty table, whereas a file with no bytes is refused
        // for having no header.
        QCOMPARE(sequenceFromCsv(kHeader).steps.size(), 0);
        QVERIFY(sequenceFromCsv(kHeader).ok());
    }

    // A table put into a buffer file replaces that sequence only, and leaves
    // nothing of the old steps behind.
    void replaceSequenceInABuffer()
    {
        BufferData data;
        const TableSteps old = everyKindOfStep();
        replaceSequence(data, 3, old);
        replaceSequence(data, 4, old.mid(0, 2));
        QCOMPARE(data.stepCount[3], std::int16_t(kSteps));
        // Steps 10 to 14, so the shorter sequence also differs from what stood in the first five
        // places.
        const TableSteps fewer = old.mid(10, 5);
        replaceSequence(data, 3, fewer);
        QCOMPARE(data.stepCount[3], std::int16_t(5));
        QCOMPARE(stepsOf(data.sequences[3], 5), fewer);
        // Step 5 is the first one past the new five. The old steps hold no position 0, so a 0 here
        // shows that it was cleared and not merely left uncounted.
        QCOMPARE(data.sequences[3].position(0, 5), std::uint8_t(0));
        // The last old step lasted 5103 ms; the times past the new end are cleared as well as the
        // positions.
        QCOMPARE(data.sequences[3].StepTime[255], std::int16_t(0));
        QCOMPARE(stepsOf(data.sequences[4], data.stepCount[4]), old.mid(0, 2));

        // Writing and reading the whole buffer shows that the replaced sequence is also sound in
        // the stored form, not just in memory.
        const ReadResult<BufferData> back = readBufferFile(writeBufferFile(data).value());
        QVERIFY(back.ok());
        QCOMPARE(stepsOf(back.data->sequences[3], back.data->stepCount[3]), fewer);
    }

    void fileKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileKind>("kind");
        const QByteArray cfg = fixture("default.cfg");
        const QByteArray dat = fixture("default.dat");
        QTest::newRow("configuration file") << cfg << FileKind::Configuration;
        QTest::newRow("with empty lines after") << cfg + "\r\n\r\n" << FileKind::Configuration;
        QTest::newRow("buffer file") << dat << FileKind::Buffer;
        // Keeps everything up to and including "Index" and the two bytes after it.
        QTest::newRow("buffer file cut after Index")
            << dat.left(dat.indexOf("Index") + 7) << FileKind::Buffer;
        // Half a configuration file no longer counts as one. Buffer is also the answer for bytes
        // of neither kind, as the next row shows, so it does not mean that the bytes can be read
        // as a buffer file.
        QTest::newRow("damaged configuration") << cfg.left(cfg.size() / 2) << FileKind::Buffer;
        QTest::newRow("something else") << QByteArray("hello\r\n") << FileKind::Buffer;
    }

    void fileKinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FileKind, kind);
        QCOMPARE(fileKindOf(bytes), kind);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// because a Q_OBJECT class defined in a source file needs its generated code in the same one.
QTEST_GUILESS_MAIN(TestSequenceTable)
#include "tst_sequencetable.moc"
