// The comparison behind "Verify After Programming": the image as it was
// staged against a flash as a read stages it, the first sequence and step
// that differ, and the words that tell it.

#include "data/SequenceData.h"
#include "flash/ImageVerification.h"
#include "link/Commands.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace seq;

namespace {

using What = ImageDifference::What;
using Records = std::array<StepRecord, kTransferRecords>;

// The store that is programmed: 3, 0, 5 and 2 steps, each step's positions
// and duration its own.
std::unique_ptr<SequenceStore> programmedStore()
{
    auto store = std::make_unique<SequenceStore>();
    DataInit(*store);
    // Sequence 1 is empty, so the records of sequence 2 follow directly on those of sequence 0.
    // The same four counts stand in recordOf() and have to change together with these.
    const std::array<int, 4> counts{3, 0, 5, 2};
    for (int i = 0; i < int(counts.size()); ++i) {
        store->StepCount[i] = std::int16_t(counts[i]);
        for (int k = 0; k < counts[i]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                store->Sequences[i].position(c, k) = std::uint8_t(100 + 10 * i + 3 * k + c);
            // Durations are multiples of 20 ms, the unit a record carries, so they survive the
            // trip unchanged: sequence 3, step 1 lasts 20 * 14 = 280 ms.
            store->Sequences[i].StepTime[k] = std::int16_t(20 * (10 + i + k));
        }
    }
    OffsetCalc(*store);
    return store;
}

// What a board holding `store`'s image hands a read: the header taken into
// the staging, the image into the records, as programming stages it.
struct Read {
    ReadStaging staging;
    std::unique_ptr<Records> records = std::make_unique<Records>();
};

// Packs the steps of all sequences back to back, with no gap for empty ones, and marks the read as
// complete: programmedStore() gives 10 records, 140 bytes both as total and as received. An empty
// store still yields a valid header with zero bytes.
Read readOf(const SequenceStore &store)
{
    Read read;
    int j = 0;
    for (int i = 0; i < kSequences; ++i) {
        read.staging.stepCount[i] = store.StepCount[i];
        for (int k = 0; k < store.StepCount[i]; ++k)
            (*read.records)[j++] = makeStepRecord(store.Sequences[i], k);
    }
    read.staging.totalBytes = j * kBytesPerStep;
    read.staging.receivedBytes = j * kBytesPerStep;
    read.staging.headerValid = true;
    return read;
}

// Record of step k of sequence i in the image of programmedStore().
int recordOf(int sequence, int step)
{
    const std::array<int, 4> counts{3, 0, 5, 2};
    // The step is added to the counts of all earlier sequences: step 4 of sequence 2 is 4 + 3 + 0
    // = record 7.
    int j = step;
    for (int i = 0; i < sequence; ++i)
        j += counts[i];
    return j;
}

using Damage = std::function<void(SequenceStore &programmed, Read &read)>;

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(ImageDifference)
Q_DECLARE_METATYPE(std::optional<ImageDifference>)

class TestImageVerification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstDifference_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<std::optional<ImageDifference>>("expected");
        const std::optional<ImageDifference> none;
        QTest::newRow("the same image") << Damage([](SequenceStore &, Read &) {}) << none;
        QTest::newRow("nothing programmed, nothing held") << Damage([](SequenceStore &p, Read &r) {
            DataInit(p);
            r = readOf(p);
        }) << none;
        // 1010 ms travels as 50 units and comes back as 1000 ms: what was
        // sent is what the board holds.
        QTest::newRow("a duration rounded to 20 ms") << Damage([](SequenceStore &p, Read &r) {
            p.Sequences[2].StepTime[1] = 1010;
            r = readOf(p);
        }) << none;
        QTest::newRow("a position")
            << Damage([](SequenceStore &, Read &r) { ++(*r.records)[recordOf(2, 4)][7]; })
            << std::optional(ImageDifference{2, 4, What::Position, 7, 100 + 20 + 12 + 7,
                                             100 + 20 + 12 + 7 + 1});
        // Byte 13 is the low byte of the duration in units of 20 ms, so 14 becomes 15 and 280 ms
        // becomes 300.
        QTest::newRow("a duration")
            << Damage([](SequenceStore &, Read &r) { ++(*r.records)[recordOf(3, 1)][13]; })
            << std::optional(ImageDifference{3, 1, What::Duration, 0, 280, 300});
        // Sequence 3's records follow the third step of sequence 2.
        QTest::newRow("fewer steps") << Damage([](SequenceStore &p, Read &r) {
            // Only the copy is shortened; the programmed store keeps its 5 steps. Step 3 is the
            // first one the board lacks.
            auto shorter = std::make_unique<SequenceStore>(p);
            shorter->StepCount[2] = 3;
            r = readOf(*shorter);
        }) << std::optional(ImageDifference{2, 3, What::StepCount, 0, 5, 3});
        QTest::newRow("more steps") << Damage([](SequenceStore &p, Read &r) {
            auto longer = std::make_unique<SequenceStore>(p);
            longer->StepCount[3] = 3;
            r = readOf(*longer);
        }) << std::optional(ImageDifference{3, 2, What::StepCount, 0, 2, 3});
        QTest::newRow("an erased board") << Damage([](SequenceStore &, Read &r) {
            r = Read{};
            // Without a valid header this would stand for an unread board rather than an erased
            // one.
            r.staging.headerValid = true;
        }) << std::optional(ImageDifference{0, 0, What::StepCount, 0, 3, 0});
        // A step before the differing count is compared first.
        QTest::newRow("a position before a count") << Damage([](SequenceStore &p, Read &r) {
            auto shorter = std::make_unique<SequenceStore>(p);
            shorter->StepCount[2] = 3;
            r = readOf(*shorter);
            // Step 2 of sequence 2 starts with 100 + 20 + 6 = 126, and the missing steps begin
            // only at step 3.
            ++(*r.records)[recordOf(2, 2)][0];
        }) << std::optional(ImageDifference{2, 2, What::Position, 0, 126, 127});
        QTest::newRow("records that did not arrive") << Damage([](SequenceStore &, Read &r) {
            // 4 * 14 + 5 = 61 bytes: records 0 to 3 are whole, while record 4 has only 5 of its 14
            // bytes and counts as unreadable.
            r.staging.receivedBytes = recordOf(2, 1) * kBytesPerStep + 5;
        }) << std::optional(ImageDifference{2, 1, What::Unreadable});
        // 0x0667 is 1639 units, or 32780 ms, just past the 32767 a signed 16-bit duration can
        // hold; 1638 units would still fit.
        QTest::newRow("a duration beyond 16 bits") << Damage([](SequenceStore &, Read &r) {
            (*r.records)[recordOf(0, 2)][12] = 0x06;
            (*r.records)[recordOf(0, 2)][13] = 0x67;
        }) << std::optional(ImageDifference{0, 2, What::Unreadable});
        // An impossible count is reported at step 0, not at step 5 where the programmed steps end.
        QTest::newRow("a step count beyond 256")
            << Damage([](SequenceStore &, Read &r) { r.staging.stepCount[2] = 300; })
            << std::optional(ImageDifference{2, 0, What::StepCount, 0, 5, 300});
    }

    // The order matters: the read is taken from the intact store, the damage is applied, and only
    // then is the image staged. A change to the programmed store therefore reaches the image,
    // while the read keeps the old content unless the damage rebuilds it.
    void firstDifference()
    {
        QFETCH(Damage, damage);
        QFETCH(std::optional<ImageDifference>, expected);
        const auto store = programmedStore();
        Read read = readOf(*store);
        damage(*store, read);
        // The image is what programming stages from the store.
        const Read staged = readOf(*store);
        const auto image = programmedImage(*store, *staged.records);

        // Qualified because the test slot of the same name hides the function.
        const std::optional<ImageDifference> found =
            seq::firstDifference(*image, read.staging, *read.records);
        QCOMPARE(found.has_value(), expected.has_value());
        // The comparison above has already returned on a mismatch, so an expected difference
        // guarantees that found holds one too.
        if (expected)
            QVERIFY2(*found == *expected, qPrintable(verifyFailedText(*found)));
    }

    void tellsTheDifference_data()
    {
        QTest::addColumn<ImageDifference>("difference");
        QTest::addColumn<QString>("text");
        const QString start =
            "Verify Failed! The board's flash differs from what was programmed at sequence ";
        // The units are half degrees around 128: 148 is 20 above it, or 10 degrees, and 153 is 25
        // above, or 12.5. The text names the held value first, the struct the programmed one.
        QTest::newRow("position") << ImageDifference{2, 17, What::Position, 3, 153, 148}
                                  << start + "2, step 17: channel 3 holds 10\u00B0 instead of "
                                             "12.5\u00B0.";
        QTest::newRow("duration") << ImageDifference{0, 0, What::Duration, 0, 1000, 40}
                                  << start + "0, step 0: the step lasts 40 ms instead of 1000 ms.";
        // Each number takes its own singular or plural, and 0 counts as plural in the next row.
        QTest::newRow("one step") << ImageDifference{15, 1, What::StepCount, 0, 2, 1}
                                  << start + "15, step 1: the sequence has 1 step instead of 2 "
                                             "steps.";
        QTest::newRow("no steps") << ImageDifference{4, 0, What::StepCount, 0, 1, 0}
                                  << start + "4, step 0: the sequence has 0 steps instead of 1 "
                                             "step.";
        QTest::newRow("unreadable") << ImageDifference{1, 9, What::Unreadable}
                                    << start + "1, step 9: the step cannot be read.";
    }

    void tellsTheDifference()
    {
        QFETCH(ImageDifference, difference);
        QFETCH(QString, text);
        QCOMPARE(verifyFailedText(difference), text);
    }
};

QTEST_GUILESS_MAIN(TestImageVerification)
#include "tst_imageverification.moc"
