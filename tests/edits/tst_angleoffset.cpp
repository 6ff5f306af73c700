// Multi-step angle offset: the box validations and the update of the store,
// including edits of the list not yet stored when "Update" is pressed.

#include "data/NumberBox.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/AngleOffset.h"
#include "edits/Interpolation.h"
#include "edits/InvertCopy.h"
#include "support/EditRows.h"
#include "support/FakeEditsWindow.h"
#include "support/RowList.h"

#include <QTest>

using namespace seq;
using namespace seq::test;

namespace {

// The order of the members matters: the list works on d, and the offset on d, the list and the
// window, so each must be built before its users. The defaults are set once all members exist, and
// tests change d.config later still, so AngleOffset has to read the limits when it needs them.
struct Fixture {
    Fixture() { DefaultConfig(d.config); }

    // Loads sequence `n` of the store into the list, as switching to it does.
    void load(int n)
    {
        // Set first, because reloadShownSequence takes its steps from the current sequence. Note
        // that list.clear() sets SequencesChanged, so a test interested in that flag has to reset
        // it after loading.
        d.store.CurrentSequence = std::uint8_t(n);
        list.clear();
        list.clearBreakPoints();
        list.reloadShownSequence();
    }

    Declaration d;
    test::RowList list{d.store, d.edit};
    FakeEditsWindow window;
    AngleOffset offset{d.store, d.config, list, window};
};

} // namespace

class TestAngleOffset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // True lets the key through to the box. Besides digits and the minus sign that includes 8,
    // Backspace, without which typing could not be corrected. The minus passes in the channel box
    // too; validation deals with it later.
    void keysReachingTheBoxes()
    {
        Fixture f;
        for (int key : std::initializer_list<int>{8, '-', '0', '5', '9'}) {
            QVERIFY(f.offset.channelKey(key));
            QVERIFY(f.offset.amountKey(key));
        }
        for (int key : {'a', '+', '.', ' ', ','}) {
            QVERIFY(!f.offset.channelKey(key));
            QVERIFY(!f.offset.amountKey(key));
        }
    }

    // Enter, key 13, corrects the box at once, and the false result keeps the key itself from
    // reaching it.
    void enterValidatesAndIsDropped()
    {
        Fixture f;
        f.window.amount = QStringLiteral("200");
        f.window.channel = QStringLiteral("40");
        // The channel box still holds 40 here, for which there are no limits, so the amount's
        // validation has to cope with a channel that does not exist.
        QVERIFY(!f.offset.amountKey(13));
        QCOMPARE(f.window.amount, QStringLiteral("127"));
        QCOMPARE(f.window.amountDegree, QStringLiteral("63.5 °"));
        QVERIFY(!f.offset.channelKey(13));
        // Channels count from 0, so the last of twelve is 11.
        QCOMPARE(f.window.channel, QStringLiteral("11"));
    }

    // The amount is in position steps of half a degree, so the text beside the box is half the
    // number: 127 gives 63.5. It follows the corrected number, not the one typed.
    void amountValidation_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("degrees");
        QTest::newRow("200 becomes 127") << 0 << "200"
                                         << "127"
                                         << "63.5 °";
        QTest::newRow("-99 is accepted") << 0 << "-99"
                                         << "-99"
                                         << "-49.5 °";
        QTest::newRow("-200 becomes -127") << 0 << "-200"
                                           << "-127"
                                           << "-63.5 °";
        QTest::newRow("empty becomes 0") << 0 << ""
                                         << "0"
                                         << "0 °";
        QTest::newRow("lone minus becomes 0") << 0 << "-"
                                              << "0"
                                              << "0 °";
        QTest::newRow("minus after digits becomes 0") << 0 << "12-"
                                                      << "0"
                                                      << "0 °";
        QTest::newRow("7") << 0 << "7"
                           << "7"
                           << "3.5 °";
        QTest::newRow("channel 2 upper limit 20") << 2 << "30"
                                                  << "20"
                                                  << "10 °";
        QTest::newRow("channel 2 lower limit -10") << 2 << "-50"
                                                   << "-10"
                                                   << "-5 °";
        // Empty text counts as 0, which lies below this channel's minimum and is then raised to 3.
        // So 0 is not a fallback that suits every channel.
        QTest::newRow("channel 5 (limits 3..9), empty becomes 3") << 5 << ""
                                                                  << "3"
                                                                  << "1.5 °";
        // Channel 7's minimum 50 lies above its maximum 10: the minimum is
        // checked first, then the maximum.
        QTest::newRow("channel 7 (min 50, max 10), 100 becomes 10") << 7 << "100"
                                                                    << "10"
                                                                    << "5 °";
        // 50 is not below the minimum, so it passes the first check and is then cut to the
        // maximum.
        QTest::newRow("channel 7, 50 becomes 10") << 7 << "50"
                                                  << "10"
                                                  << "5 °";
        // 30 is below the minimum and becomes 50. The maximum is not applied to that corrected
        // value, or 10 would show here; one validation makes one correction.
        QTest::newRow("channel 7, 30 becomes 50") << 7 << "30"
                                                  << "50"
                                                  << "25 °";
        QTest::newRow("channel 7, -5 becomes 50") << 7 << "-5"
                                                  << "50"
                                                  << "25 °";
    }
    void amountValidation()
    {
        QFETCH(int, channel);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, degrees);
        Fixture f;
        // The limits are the same for every row of the table; its channel column picks which pair
        // applies. Channel 0 keeps the default of -127 to 127.
        f.d.config.ConstraintMin[2] = -10;
        f.d.config.ConstraintMax[2] = 20;
        f.d.config.ConstraintMin[5] = 3;
        f.d.config.ConstraintMax[5] = 9;
        f.d.config.ConstraintMin[7] = 50;
        f.d.config.ConstraintMax[7] = 10;
        f.window.channel = QString::number(channel);
        f.window.amount = typed;
        f.offset.validateAmount();
        QCOMPARE(f.window.amount, shown);
        QCOMPARE(f.window.amountDegree, degrees);
    }

    // The highest channel is the count less one, so with 6 channels 9 becomes 5. Text that is no
    // number counts as 0.
    void channelValidation_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("6 channels, 9 becomes 5") << 6 << "9"
                                                 << "5";
        QTest::newRow("12 channels, 11 stays") << 12 << "11"
                                               << "11";
        QTest::newRow("12 channels, 999 becomes 11") << 12 << "999"
                                                     << "11";
        QTest::newRow("below 0 becomes 0") << 12 << "-3"
                                           << "0";
        QTest::newRow("empty becomes 0") << 12 << ""
                                         << "0";
        QTest::newRow("lone minus becomes 0") << 12 << "-"
                                              << "0";
        // Count less one would be -1 here; the box shows 0 all the same, so a 0 in it does not
        // prove that there is a channel 0.
        QTest::newRow("no channel: 0") << 0 << "3"
                                       << "0";
    }
    void channelValidation()
    {
        QFETCH(int, channels);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        f.d.config.ChannelCount = std::int16_t(channels);
        f.window.channel = typed;
        f.offset.validateChannel();
        QCOMPARE(f.window.channel, shown);
    }

    // Results are held within 1 to 255. 100 - 127 is -27 and ends at 1, so an offset does not
    // produce position 0, although a position byte could hold it. 200 + 100 is cut to 255.
    void updateClampsTheResults_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("result");
        QTest::newRow("100 - 127 ends at 1, not 0") << 100 << "-127" << 1;
        QTest::newRow("200 + 100 ends at 255") << 200 << "100" << 255;
        QTest::newRow("amount 0 keeps it") << 77 << "0" << 77;
        QTest::newRow("lone minus counts as 0") << 77 << "-" << 77;
        QTest::newRow("128 - 1") << 128 << "-1" << 127;
        QTest::newRow("254 + 1") << 254 << "1" << 255;
    }
    void updateClampsTheResults()
    {
        QFETCH(int, position);
        QFETCH(QString, amount);
        QFETCH(int, result);
        Fixture f;
        // The middle step starts at 130 whatever the row, so it shows that each step is offset
        // from its own position. Sequence 5 gets the same steps as sequence 4, to reveal an update
        // that strays into its neighbour.
        auto steps =
            QList<std::pair<std::array<int, kChannels>, int>>{{positionsFrom(position), 100},
                                                              {positionsFrom(130), 240},
                                                              {positionsFrom(position), 60}};
        storeSequence(f.d, 4, steps);
        storeSequence(f.d, 5, steps);
        f.load(4);
        // The break is set by hand in both places that record one, the row text and the buffer.
        // This has to follow load(), which clears breaks.
        f.list.setRowText(1, f.list.rowText(1) + breakMarker());
        f.d.edit.EditBuffer[1][kBreakRow] = 1;
        // Loading has set the flag through clear(); it is reset so that the check at the end sees
        // only what updateClicked does.
        f.d.store.SequencesChanged = false;
        f.window.channel = QStringLiteral("7");
        f.window.amount = amount;
        const auto other = f.d.store.Sequences[5];

        f.offset.updateClicked();

        const SequenceRecord &s = f.d.store.Sequences[4];
        QCOMPARE(int(s.position(7, 0)), result);
        QCOMPARE(int(s.position(7, 2)), result);
        // Worked out the same way as the result: for -127 it is 130 - 127 = 3, for 100 it is 230,
        // and a lone minus leaves 130.
        QCOMPARE(int(s.position(7, 1)), std::clamp(130 + numberBoxValue(amount), 1, 255));
        for (int c = 0; c < kChannels; ++c) {
            // The other channels keep their positions; the offset touches just the channel named
            // in the box.
            if (c != 7)
                QCOMPARE(int(s.position(c, 0)), position);
        }
        QCOMPARE(s.StepTime[0], std::int16_t(100));
        QCOMPARE(s.StepTime[1], std::int16_t(240));
        QCOMPARE(f.d.store.StepCount[4], std::int16_t(3));
        QVERIFY(f.d.store.Sequences[5].Position == other.Position);

        // The list and the buffer are the store's again, without breaks.
        QStringList expected;
        // The rows are expected in the form loadedRow gives, with its closing tab, because the
        // update rebuilds the list from the store.
        for (int i = 0; i < 3; ++i) {
            std::array<int, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c)
                positions[c] = s.position(c, i);
            expected << loadedRow(positions, s.StepTime[i]);
            QCOMPARE(f.d.edit.EditBuffer[i][7], int(s.position(7, i)));
            QCOMPARE(f.d.edit.EditBuffer[i][kBreakRow], 0);
        }
        QCOMPARE(f.list.rows(), expected);
        // Rebuilding the list drops the selection, and the step label has to be cleared with it.
        QCOMPARE(f.list.selectedIndex(), -1);
        QCOMPARE(f.window.stepLabel, QStringLiteral("Step N° ..."));
        QVERIFY(!f.d.store.SequencesChanged);
    }

    // The sequence is switched without loading, so the list is empty and there is nothing to
    // offset. The breaks still go, including the flag at row 200 far past the list, while sequence
    // 0 keeps its step.
    void emptySequenceOnlyClearsTheBreaks()
    {
        Fixture f;
        storeSequence(f.d, 0, {{positionsFrom(90), 100}});
        const auto first = f.d.store.Sequences[0];
        f.d.store.CurrentSequence = 2;
        f.d.edit.EditBuffer[0][kBreakRow] = 1;
        f.d.edit.EditBuffer[200][kBreakRow] = 1;
        f.window.amount = QStringLiteral("50");
        f.offset.updateClicked();
        QCOMPARE(f.d.store.StepCount[2], std::int16_t(0));
        QCOMPARE(f.list.rowCount(), 0);
        QCOMPARE(f.d.edit.EditBuffer[0][kBreakRow], 0);
        QCOMPARE(f.d.edit.EditBuffer[200][kBreakRow], 0);
        QVERIFY(f.d.store.Sequences[0].Position == first.Position);
        QCOMPARE(f.d.store.StepCount[0], std::int16_t(1));
    }

    // Unlike an empty sequence, a channel count of 0 ends the update before it does anything: the
    // break, the rows and the store stay as they were and no size is reported.
    void noChannelMeansNothingHappens()
    {
        Fixture f;
        storeSequence(f.d, 0, {{positionsFrom(90), 100}});
        f.load(0);
        f.list.setRowText(0, f.list.rowText(0) + breakMarker());
        f.d.edit.EditBuffer[0][kBreakRow] = 1;
        const QStringList rows = f.list.rows();
        const auto store = f.d.store.Sequences[0];
        f.d.config.ChannelCount = 0;
        f.window.amount = QStringLiteral("50");
        f.offset.updateClicked();
        QCOMPARE(f.list.rows(), rows);
        QCOMPARE(f.d.edit.EditBuffer[0][kBreakRow], 1);
        QVERIFY(f.d.store.Sequences[0].Position == store.Position);
        QVERIFY(f.window.reports.isEmpty());
    }

    // "Update" rebuilds the list from the store, so it first stores the list:
    // an edit of the list made since the last transfer is kept and offset.
    void listEditsBeforeUpdateAreKept_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("interpolation") << "interpolation";
        QTest::newRow("invert") << "invert";
        QTest::newRow("drag") << "drag";
        QTest::newRow("copy in") << "copy";
    }
    // Each case edits the list, reads the expected values from the edited rows, then presses
    // "Update" and compares. An update that took its steps from the store without storing the list
    // first would lose the edit and fail on the times, the count or channel 3.
    void listEditsBeforeUpdateAreKept()
    {
        QFETCH(QString, edit);
        Fixture f;
        storeSequence(
            f.d, 1,
            {{positionsFrom(100), 100}, {positionsFrom(120), 200}, {positionsFrom(140), 300}});
        f.load(1);
        QStringList rows = f.list.rows();
        if (edit == QLatin1String("interpolation")) {
            f.list.setSelectedIndex(0);
            FakeInterpolationDialog dialog;
            Interpolation interpolation(f.list, f.window);
            interpolation.dialogLoaded(dialog);
            dialog.setCount(2);
            interpolation.okClicked(dialog);
            // A dialog still open would mean the interpolation did not go through, and the rest
            // would test an unedited list.
            QVERIFY(dialog.closed);
        } else if (edit == QLatin1String("invert")) {
            InvertCopy(f.d.store, f.d.config, f.list, f.window).invertClicked();
        } else if (edit == QLatin1String("drag")) {
            // Row 0 dragged below row 2.
            const QString moved = f.list.rowText(0);
            // After the removal two rows are left, so inserting at 2 puts the moved row at the
            // end. The different times of the three steps make the new order visible.
            f.list.removeRow(0);
            f.list.insertRow(2, moved);
            f.list.setSelectedIndex(2);
        } else {
            // The copy makes sequence 9 the shown one, so the update has to work on 9, while
            // sequence 1 stays in the store and still counts towards the size.
            f.window.copyTarget = QStringLiteral("9");
            InvertCopy(f.d.store, f.d.config, f.list, f.window).copyClicked();
            QCOMPARE(f.d.store.CurrentSequence, std::uint8_t(9));
        }
        rows = f.list.rows();
        QList<int> expectedTimes;
        QList<int> expectedChannel2;
        for (const QString &row : rows) {
            const ParsedRow parsed = parseRow(row);
            expectedTimes << parsed.durationMs;
            // Ten steps up, five degrees, within the same limits of 1 to 255 that the update
            // keeps.
            expectedChannel2 << std::clamp(parsed.positions[2] + 10, 1, 255);
        }

        // The edits above may have reported a size themselves; after this, the one report counted
        // below belongs to the update.
        f.window.reports.clear();
        f.window.channel = QStringLiteral("2");
        f.window.amount = QStringLiteral("10");
        f.offset.updateClicked();

        // Read from the store instead of assumed, since it is 9 in the copy case and 1 in the
        // others.
        const int n = f.d.store.CurrentSequence;
        QCOMPARE(int(f.d.store.StepCount[n]), int(rows.size()));
        QList<int> times;
        QList<int> channel2;
        for (int i = 0; i < f.list.rowCount(); ++i) {
            const ParsedRow parsed = parseRow(f.list.rowText(i));
            times << parsed.durationMs;
            channel2 << parsed.positions[2];
            QCOMPARE(int(f.d.store.Sequences[n].position(2, i)), parsed.positions[2]);
            // Channel 3 is not offset, so it must match the edited rows exactly. This shows that
            // the edit reached the store whole, not just in the offset channel.
            QCOMPARE(int(f.d.store.Sequences[n].position(3, i)), parseRow(rows[i]).positions[3]);
        }
        QCOMPARE(times, expectedTimes);
        QCOMPARE(channel2, expectedChannel2);
        QCOMPARE(f.window.reports.size(), 1);
        // 14 bytes a step. When another sequence than 1 is shown, the three steps of sequence 1
        // add 42, so the copy case comes to 42 + 42 = 84.
        QCOMPARE(f.window.reports.last().byteCaption,
                 bytesText(14 * f.d.store.StepCount[n] + (n == 1 ? 0 : 14 * 3)));
        QCOMPARE(f.window.offsetCaption, offsetCaptionText(n));
        // In the copy case this is 42, as sequence 9 follows the three steps of sequence 1; for
        // sequence 1 it is 0.
        QCOMPARE(f.window.offsetLabel, bytesText(f.d.store.SequenceOffset[n]));
    }
};

QTEST_GUILESS_MAIN(TestAngleOffset)
#include "tst_angleoffset.moc"
