/*
 * Checks the texts a step is shown as and the way back from them to numbers. Positions 0 to 255
 * become angles in half degrees around 128, twelve angles and a duration make a row, and parseRow
 * turns a row into positions again, whatever its form, break marker or damage. Rounding and the
 * number boxes are checked on their own.
 */
#include "data/NumberBox.h"
#include "data/Position.h"
#include "data/RowText.h"
#include "support/RowParse.h"

#include <QTest>

using namespace seq;
using seq::test::ParsedRow;
using seq::test::parseRow;
using seq::test::withoutBreakMarker;

class TestRowText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPositionSurvivesItsAngleText()
    {
        // Trying all 256 positions also proves that no two of them share an angle text.
        for (int v = 0; v <= 255; ++v) {
            const QString text = angleText(v) + degreeSuffix();
            bool ok = false;
            QCOMPARE(positionFromAngleText(text, &ok), v);
            QVERIFY(ok);
        }
    }

    // The angle is (position - 128) / 2, so 153 gives 12.5 and 0 gives -64; the range is lopsided,
    // ending at 63.5. Whole angles carry no decimals.
    void angleTexts_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "-64";
        QTest::newRow("1") << 1 << "-63.5";
        QTest::newRow("127") << 127 << "-0.5";
        QTest::newRow("128") << 128 << "0";
        QTest::newRow("129") << 129 << "0.5";
        QTest::newRow("153") << 153 << "12.5";
        QTest::newRow("255") << 255 << "63.5";
    }
    void angleTexts()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        QCOMPARE(angleText(position), text);
    }

    // A loaded row has two spaces before "ms" and a tab at its end, an entered row one space and
    // no tab. Both must parse to the same numbers.
    void loadedAndEnteredRowsHaveTheirExactTexts()
    {
        std::array<int, kChannels> positions;
        positions.fill(128);
        positions[0] = 1;
        positions[11] = 255;
        const QString angles = QStringLiteral("-63.5 °\t") + QStringLiteral("0 °\t").repeated(10) +
                               QStringLiteral("63.5 °\t");
        QCOMPARE(loadedRow(positions, 100), angles + QStringLiteral("100  ms\t"));

        std::array<QString, kChannels> fields;
        fields.fill(QStringLiteral("0 °"));
        fields[0] = QStringLiteral("-63.5 °");
        fields[11] = QStringLiteral("63.5 °");
        QCOMPARE(enteredRow(fields, 100), angles + QStringLiteral("100 ms"));

        for (const QString &row : {loadedRow(positions, 100), enteredRow(fields, 100)}) {
            const ParsedRow parsed = parseRow(row);
            QVERIFY(parsed.ok);
            QCOMPARE(parsed.durationMs, 100);
            QCOMPARE(parsed.positions[0], 1);
            QCOMPARE(parsed.positions[5], 128);
            QCOMPARE(parsed.positions[11], 255);
        }
    }

    void breakMarkerDoesNotChangeTheParse()
    {
        std::array<int, kChannels> positions;
        positions.fill(140);
        // Chopping the last character removes the closing tab, so the marker is tried both after a
        // tab and straight after "ms".
        for (const QString &row : {loadedRow(positions, 20), loadedRow(positions, 20).chopped(1)}) {
            const ParsedRow plain = parseRow(row);
            const ParsedRow marked = parseRow(row + breakMarker());
            QCOMPARE(marked.positions, plain.positions);
            QCOMPARE(marked.durationMs, plain.durationMs);
            QCOMPARE(withoutBreakMarker(row + breakMarker()), row);
        }
    }

    void damagedRowsStayWithinTheBuffer_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("numbers");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("words") << QStringLiteral("a\tb\tc") << false;
        // Numbers far out of range still count as numbers: the row parses as ok, with its
        // positions held within 0 to 255. "nan" does not count as one.
        QTest::newRow("huge angle")
            << QStringLiteral("1e300 °\t") + QStringLiteral("-1e9 °\t").repeated(11) +
                   QStringLiteral("99999999999 ms")
            << true;
        QTest::newRow("not a number") << QStringLiteral("nan\t").repeated(13) << false;
    }
    void damagedRowsStayWithinTheBuffer()
    {
        QFETCH(QString, row);
        QFETCH(bool, numbers);
        const ParsedRow parsed = parseRow(row);
        QCOMPARE(parsed.ok, numbers);
        for (int v : parsed.positions)
            QVERIFY(v >= 0 && v <= 255);
    }

    void halvesRoundToEven()
    {
        QCOMPARE(roundHalfEven(0.5), 0.0);
        QCOMPARE(roundHalfEven(1.5), 2.0);
        QCOMPARE(roundHalfEven(-2.5), -2.0);
        // Rounding can leave the position range, as 255.5 does here, so a limit to 255 has to come
        // after it.
        QCOMPARE(roundHalfEven(255.5), 256.0);
    }

    void boxNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("negative") << "-127" << -127;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("lone minus") << "-" << 0;
        // Text that is no number as a whole counts as 0; the leading 12 is not salvaged.
        QTest::newRow("minus after digits") << "12-3" << 0;
    }
    void boxNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(numberBoxValue(text), value);
    }
};

QTEST_APPLESS_MAIN(TestRowText)
#include "tst_rowtext.moc"
