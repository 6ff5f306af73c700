#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepList.h"

#include <QTest>

using namespace seq;

namespace {

QString rowOf(int position, int duration)
{
    std::array<int, kChannels> positions;
    positions.fill(position);
    return loadedRow(positions, duration);
}

} // namespace

class TestSequenceData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStoreHasNoBytes()
    {
        Declaration d;
        const OffsetReport report = OffsetCalc(d);
        QCOMPARE(d.FlashBytes, std::int16_t(0));
        for (auto offset : d.SequenceOffset)
            QCOMPARE(offset, std::int16_t(0));
        QCOMPARE(report.byteCaption, QStringLiteral("0 bytes"));
        QVERIFY(!report.tooLarge);
    }

    void offsetsSkipEmptySequences()
    {
        Declaration d;
        d.StepCount[0] = 3;
        d.StepCount[2] = 2;
        OffsetCalc(d);
        QCOMPARE(d.FlashBytes, std::int16_t(70));
        QCOMPARE(d.SequenceOffset[0], std::int16_t(0));
        QCOMPARE(d.SequenceOffset[1], std::int16_t(0));
        QCOMPARE(d.SequenceOffset[2], std::int16_t(42));
        for (int i = 3; i < kSequences; ++i)
            QCOMPARE(d.SequenceOffset[i], std::int16_t(0));
    }

    void sizeWarning_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<long long>("bytes");
        QTest::addColumn<bool>("warned");
        QTest::newRow("1718 steps fit") << 1718 << 24052LL << false;
        QTest::newRow("1719 steps do not") << 1719 << 24066LL << true;
        QTest::newRow("16 full sequences") << 4096 << 57344LL << true;
    }
    void sizeWarning()
    {
        QFETCH(int, steps);
        QFETCH(long long, bytes);
        QFETCH(bool, warned);
        Declaration d;
        for (int i = 0; i < kSequences && steps > 0; ++i) {
            d.StepCount[i] = std::int16_t(std::min(steps, kSteps));
            steps -= d.StepCount[i];
        }
        const OffsetReport report = OffsetCalc(d);
        QCOMPARE(report.totalBytes, bytes);
        QCOMPARE(report.tooLarge, warned);
        QCOMPARE(report.byteCaption, QString::number(bytes) + QStringLiteral(" bytes"));
        // The 16-bit figures saturate instead of wrapping to negative sizes.
        QVERIFY(d.FlashBytes > 0);
        for (auto offset : d.SequenceOffset)
            QVERIFY(offset >= 0);
    }

    void dataInitClearsOnlyTheStore()
    {
        Declaration d;
        MemoryStepList list({rowOf(140, 100)});
        d.StepCount[4] = 2;
        d.Sequences[4].position(3, 1) = 77;
        d.EditBuffer[0][0] = 140;
        d.CurrentSequence = 4;
        d.SequenceName[4] = QStringLiteral("wave");
        DataInit(d);
        QCOMPARE(d.StepCount[4], std::int16_t(0));
        QCOMPARE(d.Sequences[4].position(3, 1), std::uint8_t(0));
        QCOMPARE(d.EditBuffer[0][0], 140);
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(d.CurrentSequence, std::uint8_t(4));
        QCOMPARE(d.SequenceName[4], QStringLiteral("wave"));
    }

    void defaultConfigKeepsTheChannelCount()
    {
        Declaration d;
        d.ChannelCount = 6;
        d.ChannelLabel[3] = QStringLiteral("elbow");
        d.ConstraintMax[3] = 10;
        d.SequenceName[15] = QStringLiteral("x");
        DefaultConfig(d);
        QCOMPARE(d.ChannelCount, std::int16_t(6));
        QCOMPARE(d.ChannelLabel[3], QStringLiteral("Ch3"));
        QCOMPARE(d.ConstraintMax[3], std::int16_t(127));
        QCOMPARE(d.ConstraintMin[3], std::int16_t(-127));
        QVERIFY(d.SequenceName[15].isEmpty());
    }

    void storeAndReloadASequence()
    {
        Declaration d;
        d.CurrentSequence = 2;
        MemoryStepList list({rowOf(1, 20), rowOf(255, 40), rowOf(129, 32767)});
        ListToBuffer(d, list);
        BufferToData(d, list);
        QCOMPARE(d.StepCount[2], std::int16_t(3));
        QCOMPARE(d.Sequences[2].position(7, 1), std::uint8_t(255));
        QCOMPARE(d.Sequences[2].StepTime[2], std::int16_t(32767));

        MemoryStepList reloaded;
        d.EditBuffer = {};
        DataToBuffer(d, reloaded);
        QCOMPARE(reloaded.rows(), list.rows());
        QCOMPARE(reloaded.selectedIndex(), -1);
        QCOMPARE(d.EditBuffer[0][0], 1);
        QCOMPARE(d.EditBuffer[2][kTimeRow], 32767);
    }

    void anEmptySequenceLoadsAsAnEmptyList()
    {
        Declaration d;
        MemoryStepList list;
        DataToBuffer(d, list);
        QCOMPARE(list.rowCount(), 0);
    }

    void shrinkingTheListShrinksTheStepCount()
    {
        Declaration d;
        MemoryStepList list;
        for (int i = 0; i < 5; ++i)
            list.appendRow(rowOf(100 + i, 20 * (i + 1)));
        ListToBuffer(d, list);
        BufferToData(d, list);
        list.removeRow(4);
        list.removeRow(3);
        BufferToData(d, list);
        QCOMPARE(d.StepCount[0], std::int16_t(3));
        QCOMPARE(d.FlashBytes, std::int16_t(42));
        // Steps past the list keep the buffer's leftovers, which nobody reads.
        QCOMPARE(d.Sequences[0].position(0, 4), std::uint8_t(104));
    }

    void resetBreakPointsClearsFlagsAndMarkers()
    {
        Declaration d;
        MemoryStepList empty;
        d.EditBuffer[200][kBreakRow] = 1;
        ResetBreakPoints(d, empty);
        QCOMPARE(d.EditBuffer[200][kBreakRow], 0);
        QCOMPARE(empty.rowCount(), 0);

        MemoryStepList list({rowOf(128, 20) + breakMarker(), rowOf(130, 40)});
        d.EditBuffer[0][kBreakRow] = 1;
        ResetBreakPoints(d, list);
        QCOMPARE(list.rows(), QStringList({rowOf(128, 20), rowOf(130, 40)}));
        QCOMPARE(d.EditBuffer[0][kBreakRow], 0);
    }

    void listToBufferNeverWritesPastTheBuffer()
    {
        Declaration d;
        MemoryStepList list;
        for (int i = 0; i < 300; ++i)
            list.appendRow(rowOf(130, 20));
        ListToBuffer(d, list);
        BufferToData(d, list);
        QCOMPARE(d.StepCount[0], std::int16_t(kSteps));
    }

    void labelTexts()
    {
        QCOMPARE(stepLabelText(-1), QStringLiteral("Step N° -1"));
        QCOMPARE(stepLabelCleared(), QStringLiteral("Step N° ..."));
        QCOMPARE(sequenceLabelText(15), QStringLiteral("Sequence N° 15"));
        QCOMPARE(offsetCaptionText(3), QStringLiteral("OffSet Seq. 3"));
    }
};

QTEST_APPLESS_MAIN(TestSequenceData)
#include "tst_sequencedata.moc"
