// Interpolation: the row arithmetic on the worked examples, the step times,
// and the dialog's logic against an in-memory list and dialog.

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/Interpolation.h"
#include "support/EditRows.h"
#include "support/FakeEditsWindow.h"
#include "support/RowList.h"

#include <QTest>

#include <cmath>

using namespace seq;
using namespace seq::test;

// Qt Test keeps data columns as QVariant, so the curve needs a metatype before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(seq::InterpolationCurve)

namespace {

// The test through OK also reads the channel after this one, so this must not be the last channel.
constexpr int kExampleChannel = 3;

// Channels other than the example's hold their own fixed position, so a
// mix-up between channels shows.
int steadyPosition(int channel)
{
    // Spaced by 10, so neighbours always differ: channel 4 holds 140, channel 5 holds 150.
    return 100 + 10 * channel;
}

// Builds the texts of one row, with the given angle on the example channel and the steady
// positions elsewhere. The angle stays text, so the expected rows say exactly what the data tables
// say.
std::array<QString, kChannels> exampleFields(const QString &angle)
{
    std::array<QString, kChannels> fields;
    for (int c = 0; c < kChannels; ++c)
        fields[c] = (c == kExampleChannel ? angle : angleText(steadyPosition(c))) + degreeSuffix();
    return fields;
}

// The current row as it comes from the store, the next as Add writes it.
QString exampleCurrentRow(const QString &angle, int ms)
{
    std::array<int, kChannels> positions{};
    for (int c = 0; c < kChannels; ++c)
        positions[c] = c == kExampleChannel ? positionFromAngleText(angle) : steadyPosition(c);
    // The current row carries a break marker while the expected rows are built without one, so the
    // comparison fails if a new row inherits the marker of the row it replaces.
    return loadedRow(positions, ms) + breakMarker();
}

QString exampleNextRow(const QString &angle, int ms)
{
    return enteredRow(exampleFields(angle), ms);
}

// Pairs angles[j] with times[j], so times needs at least as many entries as angles.
QStringList expectedRows(const QStringList &angles, const QList<int> &times)
{
    QStringList rows;
    for (int j = 0; j < angles.size(); ++j)
        rows << enteredRow(exampleFields(angles[j]), times[j]);
    return rows;
}

// Rows 0..n-1, row i at position 10 + 20 * i on every channel and 100 ms.
QStringList plainRows(int n, int ms = 100)
{
    // The remainder keeps the start position between 10 and 230 for long lists. Row 11 gets 230
    // and row 12 starts again at 10, so rows 12 apart hold the same positions.
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << enteredRowOf(positionsFrom(10 + (20 * i) % 240), ms);
    return rows;
}

// The eased offset by an independent route: sin^2(pi s / 2), the same curve
// as (1 - cos(pi s)) / 2, in long double, with values within 1e-9 of a half
// taken as the tie they are, then halves to even.
int independentEasedOffset(int current, int next, int j, int steps)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    // Worked for 0 to 6 in 3 steps at j = 1: the sine of 30 degrees is 0.5, its square 0.25, so
    // exact is 1.5. That is a tie above the odd 1 and gives 2.
    const long double half = std::sin(pi * j / (2.0L * steps));
    const long double exact = current + (next - current) * half * half;
    const long double below = std::floor(exact);
    // The sine carries a tiny error, so a true tie may land just beside the half. The tolerance
    // catches it there, before plain rounding could send it the wrong way.
    if (std::fabs(exact - below - 0.5L) < 1e-9L) {
        const long long low = (long long)below;
        // Also right below zero: -0.5 has the floor -1, whose remainder by 2 is -1 and not 0, so
        // the result is the even 0.
        return int(low % 2 == 0 ? low : low + 1);
    }
    // llround sends halves away from zero, which no longer matters because the ties have already
    // returned above.
    return int(std::llround(exact));
}

// One complete setup for a test: the data, a list over it, the fake window and dialog, and the
// logic under test. Each test builds its own, so nothing carries over between tests or data rows.
// A selected index of -1 stands for no selection.
struct Fixture {
    explicit Fixture(const QStringList &rows, int selected)
        : interpolation(list, window)
    {
        list.setRows(rows);
        // The selection comes after the rows, because the index refers to a row that must already
        // be there.
        list.setSelectedIndex(selected);
    }
    // Opens the dialog as the window does after the button opened it.
    void open() { interpolation.dialogLoaded(dialog); }

    // Members are constructed in the order of declaration. The list needs d, and interpolation
    // needs the list and the window, so this order has to stay.
    Declaration d;
    test::RowList list{d.store, d.edit};
    FakeEditsWindow window;
    FakeInterpolationDialog dialog;
    Interpolation interpolation;
};

} // namespace

// Qt Test runs each private slot as a test, once for every row of the matching _data slot where
// there is one. The first tests call the arithmetic directly; the later ones drive the logic
// through a Fixture and look at the list, the edit buffer, the window and the dialog.
class TestInterpolation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Straight, and eased as worked by hand: f(s) = (1 - cos(pi s)) / 2,
    // then as the straight ramp, offset round(f * (next - current) + current).
    void workedExamples_data()
    {
        QTest::addColumn<InterpolationCurve>("curve");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("stepTime");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QStringList>("angles");
        QTest::addColumn<QList<int>>("times");
        // Both helpers fill the curve column and return the row, so the values that follow start
        // at the current angle. They must keep the order and types of the columns; Qt Test turns
        // the plain literals into QString.
        const auto straight = [](const char *name) -> QTestData & {
            return QTest::newRow(name) << InterpolationCurve::Straight;
        };
        const auto eased = [](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("eased: ") + QLatin1String(name)))
                   << InterpolationCurve::EaseInAndOut;
        };
        // An offset is half a degree, so this runs from 0 to 20. The steps lie at 0, 6.67 and
        // 13.33, rounded to 0, 7 and 13, which are 0, 3.5 and 6.5 degrees. The end angle is not
        // among them, since the next row supplies it. The times are multiples of 20 ms that still
        // add up to 100.
        straight("0 to 10, 100 ms, 3")
            << "0"
            << "10" << 100 << 3 << QStringList{"0", "3.5", "6.5"} << QList<int>{40, 20, 40};
        // Offsets 0, 0.5, 1 and 1.5 show ties going to even on the straight ramp too: 0, 0, 1, 2.
        straight("0 to 1, 100 ms, 4")
            << "0"
            << "1" << 100 << 4 << QStringList{"0", "0", "0.5", "1"} << QList<int>{20, 40, 20, 20};
        // 50 ms is 2.5 units of 20 ms, a tie that goes to 2, so the two steps last 40 ms together.
        straight("0 to 0, 50 ms, 2")
            << "0"
            << "0" << 50 << 2 << QStringList{"0", "0"} << QList<int>{20, 20};
        // The full range, -128 to 127 in offsets. Its 255 divides by 5 into whole strides of 51,
        // so no rounding is involved.
        straight("-64 to 63.5, 1000 ms, 5")
            << "-64"
            << "63.5" << 1000 << 5 << QStringList{"-64", "-38.5", "-13", "12.5", "38"}
            << QList<int>{200, 200, 200, 200, 200};
        // 80 / 4 is exactly 20 ms, the shortest step that is accepted.
        straight("80 ms, 4") << "-10"
                             << "-10" << 80 << 4 << QStringList{"-10", "-10", "-10", "-10"}
                             << QList<int>{20, 20, 20, 20};
        // f = 0, 0.1464, 0.5, 0.8536 of 100: 0, 14.64, 50, 85.36.
        eased("0 to 50, 400 ms, 4") << "0"
                                    << "50" << 400 << 4 << QStringList{"0", "7.5", "25", "42.5"}
                                    << QList<int>{100, 100, 100, 100};
        // f = 0, 0.0955, 0.3455, 0.6545, 0.9045 of -40 from 20:
        // 20, 16.18, 6.18, -6.18, -16.18.
        eased("10 to -10, 1000 ms, 5")
            << "10"
            << "-10" << 1000 << 5 << QStringList{"10", "8", "3", "-3", "-8"}
            << QList<int>{200, 200, 200, 200, 200};
        // f = 0, 1/4, 3/4 of 6: 0, 1.5 and 4.5, ties to the even 2 and 4.
        eased("ties at a third: 0 to 3, 300 ms, 3")
            << "0"
            << "3" << 300 << 3 << QStringList{"0", "1", "2"} << QList<int>{100, 100, 100};
        // f = 0, 1/4, 3/4 of 9: 0, 2.25, 6.75 (straight: 0, 3, 6).
        eased("0 to 4.5, 300 ms, 3")
            << "0"
            << "4.5" << 300 << 3 << QStringList{"0", "1", "3.5"} << QList<int>{100, 100, 100};
        // f = 1/2 of 3 and of 1: 1.5 to the even 2, 0.5 to the even 0.
        eased("tie halfway: 0 to 1.5, 40 ms, 2")
            << "0"
            << "1.5" << 40 << 2 << QStringList{"0", "1"} << QList<int>{20, 20};
        eased("tie halfway: 0 to 0.5, 40 ms, 2")
            << "0"
            << "0.5" << 40 << 2 << QStringList{"0", "0"} << QList<int>{20, 20};
        // f = 0, 0.0670, 1/4, 1/2, 3/4, 0.9330 of 255 from -128:
        // -128, -110.92, -64.25, -0.5 (to the even 0), 63.25, 109.92.
        eased("-64 to 63.5, 1200 ms, 6")
            << "-64"
            << "63.5" << 1200 << 6 << QStringList{"-64", "-55.5", "-32", "0", "31.5", "55"}
            << QList<int>{200, 200, 200, 200, 200, 200};
        // With no distance to cover the curve has no effect on the angles, and the times equal
        // those of the straight example with 100 ms and 3 steps.
        eased("0 to 0, 100 ms, 3")
            << "0"
            << "0" << 100 << 3 << QStringList{"0", "0", "0"} << QList<int>{40, 20, 40};
    }
    void workedExamples()
    {
        QFETCH(InterpolationCurve, curve);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(int, stepTime);
        QFETCH(int, steps);
        QFETCH(QStringList, angles);
        QFETCH(QList<int>, times);
        // No list or dialog takes part here. The next row is given 300 ms, while the expected
        // times follow from the current row's step time alone. The results are turned back into
        // row texts, so all channels and the time are compared at once.
        QCOMPARE(
            test::rowsOf(interpolatedSteps(stepFromRow(exampleCurrentRow(current, stepTime)),
                                           stepFromRow(exampleNextRow(next, 300)), steps, curve)),
            expectedRows(angles, times));
    }

    // Every pair of offsets from a few starting points, for the counts up to
    // 40 and a few large ones, against the independent formula.
    void easedOffsetsFollowTheCurve()
    {
        QList<int> counts;
        for (int n = 1; n <= 40; ++n)
            counts << n;
        counts << 99 << 128 << 254 << 255;
        for (int current : {-128, -1, 0, 37, 127}) {
            for (int next = -128; next <= 127; ++next) {
                for (int steps : counts) {
                    // The loops compare about two million offsets, so the failure text is only put
                    // together on a mismatch. The size is checked first, because the inner loop
                    // indexes up to steps - 1.
                    const QList<int> offsets =
                        interpolatedOffsets(current, next, steps, InterpolationCurve::EaseInAndOut);
                    QCOMPARE(offsets.size(), steps);
                    for (int j = 0; j < steps; ++j) {
                        if (offsets[j] != independentEasedOffset(current, next, j, steps))
                            QFAIL(qPrintable(
                                QStringLiteral("%1 to %2, step %3 of %4: %5, not %6")
                                    .arg(current)
                                    .arg(next)
                                    .arg(j)
                                    .arg(steps)
                                    .arg(offsets[j])
                                    .arg(independentEasedOffset(current, next, j, steps))));
                    }
                }
            }
        }
    }

    // The same examples through the OK button: the current row gives way to
    // the new rows, the next row keeps its place after them, untouched.
    void workedExamplesThroughOk_data() { workedExamples_data(); }
    void workedExamplesThroughOk()
    {
        QFETCH(InterpolationCurve, curve);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(int, stepTime);
        QFETCH(int, steps);
        QFETCH(QStringList, angles);
        QFETCH(QList<int>, times);
        // A row ahead of the selected one shows whether the new rows go in at the right index and
        // leave earlier rows alone.
        const QString first = enteredRowOf(positionsFrom(1, 3), 500);
        const QString nextRow = exampleNextRow(next, 300);
        // Row 1 of 3 has neighbours on both sides, so opening presets neither option and the test
        // must choose one. The choices come after open(), which resets the dialog's options, curve
        // and count.
        Fixture f({first, exampleCurrentRow(current, stepTime), nextRow}, 1);
        f.open();
        f.dialog.chooseNext();
        f.dialog.setCurve(curve);
        f.dialog.setCount(steps);
        f.interpolation.okClicked(f.dialog);

        QVERIFY(f.dialog.closed);
        QVERIFY(f.window.messages.messages.isEmpty());
        QCOMPARE(f.list.rows(),
                 QStringList{first} + expectedRows(angles, times) + QStringList{nextRow});
        // The selection ends on the first of the new rows, which has taken the index of the
        // replaced one.
        QCOMPARE(f.list.selectedIndex(), 1);
        QCOMPARE(f.window.stepLabel, QStringLiteral("Step N° 1"));
        // The edit buffer has to agree with the list: new steps at 1 to steps, then the next row.
        // The neighbouring channel is read as well, to show that only the example channel moves.
        for (int j = 0; j < steps; ++j) {
            QCOMPARE(f.d.edit.EditBuffer[1 + j][kExampleChannel], positionFromAngleText(angles[j]));
            QCOMPARE(f.d.edit.EditBuffer[1 + j][kExampleChannel + 1],
                     steadyPosition(kExampleChannel + 1));
            QCOMPARE(f.d.edit.EditBuffer[1 + j][kTimeRow], times[j]);
        }
        QCOMPARE(f.d.edit.EditBuffer[1 + steps][kTimeRow], 300);
    }

    void stepTimes_data()
    {
        QTest::addColumn<int>("stepTime");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("tooShort");
        QTest::addColumn<QList<int>>("times");
        QTest::newRow("60 ms, 4: 15 < 20") << 60 << 4 << true << QList<int>{};
        QTest::newRow("80 ms, 4") << 80 << 4 << false << QList<int>{20, 20, 20, 20};
        QTest::newRow("50 ms, 2: 40 in all") << 50 << 2 << false << QList<int>{20, 20};
        // The quotient is compared unrounded. Rounding 19.5 to 20 first would let this row
        // through.
        QTest::newRow("39 ms, 2: 19.5 < 20") << 39 << 2 << true << QList<int>{};
        QTest::newRow("40 ms, 2") << 40 << 2 << false << QList<int>{20, 20};
        QTest::newRow("1000 ms, 3") << 1000 << 3 << false << QList<int>{340, 320, 340};
        // The limit holds for a single step as well.
        QTest::newRow("1 ms, 1") << 1 << 1 << true << QList<int>{};
    }
    void stepTimes()
    {
        QFETCH(int, stepTime);
        QFETCH(int, steps);
        QFETCH(bool, tooShort);
        QFETCH(QList<int>, times);
        QCOMPARE(stepTimeTooShort(stepTime, steps), tooShort);
        // Refused rows have no expected times; their empty list only fills the column.
        if (!tooShort)
            QCOMPARE(interpolatedTimes(stepTime, steps), times);
    }

    // Whenever T / N is at least 20 ms, every new step lasts a positive
    // multiple of 20 ms and together they last T rounded to 20 ms.
    void everyAcceptedTimeIsAPositiveMultipleOf20()
    {
        // A stride of 7 shares no factor with 20, so the step times reach every remainder by 20,
        // ties included.
        for (int stepTime = 20; stepTime <= 1200; stepTime += 7) {
            // The loop ends by itself, as T / N falls below 20 once N passes T / 20. For 90 ms it
            // runs N from 1 to 4.
            for (int steps = 1; !stepTimeTooShort(stepTime, steps); ++steps) {
                const QList<int> times = interpolatedTimes(stepTime, steps);
                QCOMPARE(times.size(), steps);
                int sum = 0;
                for (int t : times) {
                    QVERIFY2(t >= 20 && t % 20 == 0,
                             qPrintable(QStringLiteral("T %1 N %2").arg(stepTime).arg(steps)));
                    sum += t;
                }
                // For 90 ms, 4.5 units go to the even 4, so the steps last 80 ms together. For 230
                // ms, 11.5 goes to 12, which makes 240.
                QCOMPARE(sum, 20 * int(roundHalfEven(stepTime / 20.0)));
            }
        }
    }

    void buttonOpensOnlyWithTwoRowsAndASelection_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty") << 0 << -1 << false;
        QTest::newRow("one row selected") << 1 << 0 << false;
        QTest::newRow("two rows, none selected") << 2 << -1 << false;
        QTest::newRow("two rows, last selected") << 2 << 1 << true;
        QTest::newRow("five rows, middle selected") << 5 << 2 << true;
    }
    void buttonOpensOnlyWithTwoRowsAndASelection()
    {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(bool, opens);
        Fixture f(plainRows(rows), selected);
        // Cleared first, so the last check shows that the click itself sets the flag, even in the
        // rows where no dialog opens.
        f.d.store.SequencesChanged = false;
        f.interpolation.interpolateClicked();
        QCOMPARE(f.window.dialogsOpened, opens ? 1 : 0);
        QVERIFY(f.d.store.SequencesChanged);
    }

    // At either end of the list only one neighbour exists, and that option is chosen and the other
    // disabled. In the middle both are enabled and neither is chosen, so the user has to decide.
    void presets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("previousChosen");
        QTest::addColumn<bool>("previousEnabled");
        QTest::addColumn<bool>("nextChosen");
        QTest::addColumn<bool>("nextEnabled");
        QTest::newRow("first of 5") << 5 << 0 << false << false << true << true;
        QTest::newRow("last of 5") << 5 << 4 << true << true << false << false;
        QTest::newRow("middle of 5") << 5 << 2 << false << true << false << true;
        QTest::newRow("first of 2") << 2 << 0 << false << false << true << true;
        QTest::newRow("last of 2") << 2 << 1 << true << true << false << false;
    }
    void presets()
    {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(bool, previousChosen);
        QFETCH(bool, previousEnabled);
        QFETCH(bool, nextChosen);
        QFETCH(bool, nextEnabled);
        Fixture f(plainRows(rows), selected);
        // The dialog starts with options, curve and count that opening must overwrite. Each option
        // here is chosen but disabled, a state that no expected row contains.
        f.dialog.options = {true, false, true, false}; // nothing is kept from before
        f.dialog.chosenCurve = InterpolationCurve::EaseInAndOut;
        f.dialog.value = 7;
        f.open();
        QCOMPARE(f.dialog.options,
                 (InterpolationOptions{previousChosen, previousEnabled, nextChosen, nextEnabled}));
        QCOMPARE(f.dialog.curve(), InterpolationCurve::Straight);
        QVERIFY(!f.window.editingEnabled);
        // Opening asks for 0 steps; the lower limit of 1 takes it.
        QCOMPARE(f.dialog.minimum, 1);
        // The new steps replace one row, so rows - 1 + steps may not pass 256. For 5 rows that
        // allows 252 steps.
        QCOMPARE(f.dialog.maximum, 257 - rows);
        QCOMPARE(f.dialog.value, 1);
    }

    void unloadEnablesTheWindowAgain()
    {
        Fixture f(plainRows(3), 1);
        f.open();
        QVERIFY(!f.window.editingEnabled);
        f.interpolation.dialogUnloaded();
        QVERIFY(f.window.editingEnabled);
    }

    void oneStepClosesAndChangesNothing()
    {
        // A single step would only put the row in its own place, so OK closes the dialog without
        // touching list, buffer, selection or step label.
        Fixture f(plainRows(3), 1);
        const QStringList before = f.list.rows();
        const auto buffer = f.d.edit.EditBuffer;
        f.open();
        f.dialog.chooseNext();
        f.dialog.setCount(1);
        f.interpolation.okClicked(f.dialog);
        QVERIFY(f.dialog.closed);
        QCOMPARE(f.list.rows(), before);
        QCOMPARE(f.list.selectedIndex(), 1);
        QVERIFY(f.d.edit.EditBuffer == buffer);
        QVERIFY(f.window.messages.messages.isEmpty());
        QVERIFY(f.window.stepLabel.isEmpty());
    }

    void noOptionChosenKeepsTheDialogOpen()
    {
        // The selected row has to be a middle one. At either end, opening would choose an option
        // and OK would go ahead.
        Fixture f(plainRows(5), 2);
        const QStringList before = f.list.rows();
        f.open();
        f.dialog.setCount(3);
        f.interpolation.okClicked(f.dialog);
        QVERIFY(!f.dialog.closed);
        QCOMPARE(f.list.rows(), before);
        QCOMPARE(f.list.selectedIndex(), 2);
    }

    // A count below 1 can only come from a broken control; it must never
    // reach the division.
    void countBelowOneDoesNothing()
    {
        Fixture f(plainRows(3), 0);
        const QStringList before = f.list.rows();
        f.open();
        f.dialog.chooseNext();
        // The fake's limit is lowered and the value written directly, so that 0 really reaches
        // okClicked. The dialog then stays open without a message.
        f.dialog.minimum = -5;
        f.dialog.value = 0;
        f.interpolation.okClicked(f.dialog);
        QVERIFY(!f.dialog.closed);
        QCOMPARE(f.list.rows(), before);
        QVERIFY(f.window.messages.messages.isEmpty());
    }

    void previousStepPairsTheRowAboveWithTheSelected()
    {
        // Row 1 is the start and the selected row 2 the end: 100 to 120 in two steps gives 100 and
        // 110. Row 1 is replaced, its 100 ms split into 60 and 40, and the selected row moves to
        // index 3 unchanged. Row 0 holds another position, so using it by mistake would show.
        const QStringList rows = {enteredRowOf(positionsFrom(128), 100),
                                  enteredRowOf(positionsFrom(100), 100),
                                  enteredRowOf(positionsFrom(120), 100)};
        Fixture f(rows, 2);
        f.open();
        // The last row has no next one, so opening has already chosen the previous step.
        QVERIFY(f.dialog.previousChosen());
        f.dialog.setCount(2);
        f.interpolation.okClicked(f.dialog);
        QVERIFY(f.dialog.closed);
        QCOMPARE(f.list.rows(), (QStringList{rows[0], enteredRowOf(positionsFrom(100), 60),
                                             enteredRowOf(positionsFrom(110), 40), rows[2]}));
        QCOMPARE(f.list.selectedIndex(), 1);
        QCOMPARE(f.window.stepLabel, QStringLiteral("Step N° 1"));
    }

    void tooShortStepTimeIsRefused_data()
    {
        QTest::addColumn<bool>("previous");
        QTest::newRow("next step") << false;
        QTest::newRow("previous step: selection put back") << true;
    }
    void tooShortStepTimeIsRefused()
    {
        QFETCH(bool, previous);
        // Each row lasts 60 ms, so 4 steps would get 15 ms each and are refused, while 3 get
        // exactly 20 and pass.
        Fixture f(plainRows(4, 60), 2);
        const QStringList before = f.list.rows();
        const auto buffer = f.d.edit.EditBuffer;
        f.open();
        previous ? f.dialog.choosePrevious() : f.dialog.chooseNext();
        f.dialog.setCount(4);
        f.interpolation.okClicked(f.dialog);
        QCOMPARE(f.window.messages.messages,
                 (QList<RecordingMessenger::Message>{
                     {"Note", "Number of Steps too high for selected Step Time!"}}));
        QVERIFY(!f.dialog.closed);
        QCOMPARE(f.list.rows(), before);
        // With the previous step the work concerns row 1, yet after a refusal the selection must
        // be on row 2 as before.
        QCOMPARE(f.list.selectedIndex(), 2);
        QVERIFY(f.d.edit.EditBuffer == buffer);

        // The dialog stays open for another count.
        f.dialog.setCount(3);
        // Three steps replace one of the four rows, which makes 6. The selection goes to the first
        // new row: index 1 when the row above was replaced, otherwise 2.
        f.interpolation.okClicked(f.dialog);
        QVERIFY(f.dialog.closed);
        QCOMPARE(f.list.rowCount(), 6);
        QCOMPARE(f.list.selectedIndex(), previous ? 1 : 2);
    }

    // The count control stops at what keeps the list within 256 rows; a
    // count past it is refused all the same.
    void theListNeverPasses256Rows()
    {
        // At 1000 ms even 8 steps get 125 ms each, so only the row limit can refuse the count.
        Fixture f(plainRows(250, 1000), 10);
        f.open();
        QCOMPARE(f.dialog.maximum, 7);
        f.dialog.chooseNext();
        const QStringList before = f.list.rows();
        // Written past the maximum of 7: 249 remaining rows and 8 new ones would make 257.
        f.dialog.value = 8;
        f.interpolation.okClicked(f.dialog);
        QCOMPARE(f.window.messages.messages,
                 (QList<RecordingMessenger::Message>{
                     {"Program", "Impossible add other lines, max # of lines is 256!"}}));
        QVERIFY(!f.dialog.closed);
        QCOMPARE(f.list.rows(), before);
        QCOMPARE(f.list.selectedIndex(), 10);

        f.dialog.setCount(7);
        f.interpolation.okClicked(f.dialog);
        QVERIFY(f.dialog.closed);
        QCOMPARE(f.list.rowCount(), 256);
        // The last row has moved from index 249 to 255, the final place in a full list, and keeps
        // its time.
        QCOMPARE(f.d.edit.EditBuffer[255][kTimeRow], 1000);
    }

    void aFullListOnlyAllowsOneStep()
    {
        Fixture f(plainRows(256), 100);
        f.open();
        QCOMPARE(f.dialog.maximum, 1);
        QCOMPARE(f.dialog.value, 1);
    }

    // Break flags belong to step numbers and stay; markers move with their
    // rows; the removed row's marker goes with it. The store is not touched.
    void breaksStayWithTheirIndexes()
    {
        // Row 2 is replaced by three rows at 2 to 4, so row 3 moves to 5 and row 4 to 6. Markers
        // are then expected at rows 1 and 6, while the flags remain at 1, 2 and 4.
        QStringList rows = plainRows(5, 200);
        rows[1] += breakMarker();
        rows[2] += breakMarker();
        rows[4] += breakMarker();
        Fixture f(rows, 2);
        f.d.edit.EditBuffer[1][kBreakRow] = 1;
        f.d.edit.EditBuffer[2][kBreakRow] = 1;
        f.d.edit.EditBuffer[4][kBreakRow] = 1;
        // One stored step gives the sequence some content, so that a stray write to the store
        // would show in the last checks.
        storeSequence(f.d, 0, {{positionsFrom(7), 40}});
        const auto store = f.d.store.Sequences[0];

        f.open();
        f.dialog.chooseNext();
        f.dialog.setCount(3);
        f.interpolation.okClicked(f.dialog);

        QCOMPARE(f.list.rowCount(), 7);
        QCOMPARE(f.list.rowText(1), rows[1]);
        QCOMPARE(f.list.rowText(6), rows[4]);
        for (int i = 2; i <= 5; ++i)
            QVERIFY(!f.list.rowText(i).contains(breakMarker()));
        QList<int> flags;
        for (int s = 0; s < 8; ++s)
            flags << f.d.edit.EditBuffer[s][kBreakRow];
        QCOMPARE(flags, (QList<int>{0, 1, 1, 0, 1, 0, 0, 0}));
        // Channel 0 of the old row 4 is 90 and is found at step 6: positions move with their row,
        // unlike the flags.
        QCOMPARE(f.d.edit.EditBuffer[6][0], 10 + 20 * 4);
        QCOMPARE(f.d.store.StepCount[0], std::int16_t(1));
        QVERIFY(f.d.store.Sequences[0].Position == store.Position);
        QVERIFY(f.d.store.Sequences[0].StepTime == store.StepTime);
    }
};

// Runs without a GUI application, since fakes stand in for the window and the dialog. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestInterpolation)
#include "tst_interpolation.moc"
