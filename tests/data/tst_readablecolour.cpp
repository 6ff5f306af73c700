/*
 * Checks the colour helpers against fixed figures: the contrast of pairs, the search for a
 * readable version of a wanted colour, mixing, and the measured difference of two colours. The
 * first two tests run once for each row of their _data table and fetch its columns by name. The
 * readable-colour test judges its result with contrastRatio and mixedColour, so when several tests
 * fail, look at those two first.
 */
#include "data/ReadableColour.h"

#include <QTest>

using namespace seq;

class TestReadableColour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Contrast ratios of well-known pairs, either way round.
    void contrastRatios_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0;
        // One step of grey, 119 to 118, lifts the ratio from 4.478 to 4.542, so these two rows lie
        // on either side of 4.5, the WCAG figure for normal text.
        QTest::newRow("#777 on white, just short")
            << QColor(119, 119, 119) << QColor(Qt::white) << 4.478;
        QTest::newRow("#767676 on white, just enough")
            << QColor(118, 118, 118) << QColor(Qt::white) << 4.542;
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 3.998;
        QTest::newRow("navy on white") << QColor(0, 0, 128) << QColor(Qt::white) << 16.010;
        QTest::newRow("purple on light grey")
            << QColor(128, 0, 128) << QColor(239, 239, 239) << 8.191;
        QTest::newRow("white on the locked grey")
            << QColor(Qt::white) << QColor(224, 224, 224) << 1.320;
        QTest::newRow("blue on black") << QColor(Qt::blue) << QColor(Qt::black) << 2.444;
        QTest::newRow("green on black") << QColor(Qt::green) << QColor(Qt::black) << 15.304;
    }
    void contrastRatios()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The expected ratios are rounded to three decimals, hence a tolerance.
        QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.002,
                 qPrintable(QString::number(contrastRatio(a, b), 'f', 4)));
        QCOMPARE(contrastRatio(b, a), contrastRatio(a, b));
    }

    // A colour that reads is kept as it is; one that does not keeps its hue,
    // moves away from the background just far enough, and then reads.
    void readableColours_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("least");
        QTest::addColumn<bool>("kept");
        QTest::newRow("navy on a light window")
            << QColor(0, 0, 128) << QColor(239, 239, 239) << kTextContrast << true;
        QTest::newRow("purple on a light window")
            << QColor(128, 0, 128) << QColor(239, 239, 239) << kTextContrast << true;
        QTest::newRow("navy on a dark window")
            << QColor(0, 0, 128) << QColor(53, 53, 53) << kTextContrast << false;
        QTest::newRow("purple on a dark window")
            << QColor(128, 0, 128) << QColor(53, 53, 53) << kTextContrast << false;
        QTest::newRow("red on a light window")
            << QColor(Qt::red) << QColor(239, 239, 239) << kTextContrast << false;
        QTest::newRow("red on a dark window")
            << QColor(Qt::red) << QColor(53, 53, 53) << kTextContrast << false;
        QTest::newRow("indigo line on a dark plot")
            << QColor(0x33, 0x22, 0x88) << QColor(42, 42, 42) << kLineContrast << false;
        QTest::newRow("orange line on a dark plot")
            << QColor(0xE6, 0x9F, 0x00) << QColor(42, 42, 42) << kLineContrast << true;
        QTest::newRow("grey on a mid grey")
            << QColor(150, 150, 150) << QColor(128, 128, 128) << kTextContrast << false;
        QTest::newRow("white on white")
            << QColor(Qt::white) << QColor(Qt::white) << kTextContrast << false;
    }
    void readableColours()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(double, least);
        QFETCH(bool, kept);
        const QColor got = readableOn(wanted, background, least);
        QVERIFY2(contrastRatio(got, background) >= least,
                 qPrintable(got.name() + QStringLiteral(" at ") +
                            QString::number(contrastRatio(got, background))));
        // A kept colour must come back unchanged. The checks further down cannot apply to it: a
        // step back lands on the same colour, which still reads.
        if (kept) {
            QCOMPARE(got, wanted);
            return;
        }
        // Greys have no hue (Qt reports -1), so hue is compared for coloured input alone; two
        // degrees allow for rounding to whole channel values.
        if (wanted.hslSaturation() > 0) {
            QVERIFY2(std::abs(got.hslHue() - wanted.hslHue()) <= 2, qPrintable(got.name()));
        }
        // Just far enough: a step back towards the wanted colour falls short.
        const QColor back = mixedColour(got, wanted, 0.08);
        QVERIFY2(contrastRatio(back, background) < least, qPrintable(back.name()));
    }

    void mixesAndDifferences()
    {
        // 255 less 31 gives 224 in each channel; at one half, 10 and 110 give 60, 20 and 220 give
        // 120, and equal channels stay at 30.
        QCOMPARE(mixedColour(Qt::white, Qt::black, 31.0 / 255), QColor(224, 224, 224));
        QCOMPARE(mixedColour(QColor(10, 20, 30), QColor(110, 220, 30), 0.5), QColor(60, 120, 30));
        // White against black gives 100, yet red against blue gives 176.33, so the result must not
        // be read as a percentage.
        QVERIFY(std::abs(colourDifference(Qt::white, Qt::black) - 100.0) < 0.01);
        QVERIFY(std::abs(colourDifference(Qt::red, Qt::blue) - 176.33) < 0.05);
        QCOMPARE(colourDifference(QColor(0x33, 0x22, 0x88), QColor(0x33, 0x22, 0x88)), 0.0);
    }
};

QTEST_APPLESS_MAIN(TestReadableColour)
#include "tst_readablecolour.moc"
