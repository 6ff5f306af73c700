// The step list's model keeps its selection rules whether or not a view
// shares its selection, since the logic is tested against the bare model.

#include "data/StepListModel.h"
#include "ui/StepListView.h"

#include <QTest>

#include <memory>

using namespace seq;

namespace {

// A step told apart from the others by its duration.
Step step(int ms)
{
    Step made;
    made.durationMs = ms;
    return made;
}

QList<int> durations(const StepListModel &list)
{
    QList<int> ms;
    for (const Step &s : list.steps())
        ms << s.durationMs;
    return ms;
}

} // namespace

class TestStepLists : public QObject {
    Q_OBJECT
private:
    Declaration d_;
    std::unique_ptr<StepListView> view_;

    std::unique_ptr<StepListModel> make(bool withView)
    {
        d_ = Declaration();
        auto list = std::make_unique<StepListModel>(d_.store, d_.edit);
        view_.reset();
        if (withView) {
            view_ = std::make_unique<StepListView>();
            view_->setSteps(list.get());
        }
        return list;
    }

private Q_SLOTS:
    void cleanup() { view_.reset(); }

    void selectionRules_data()
    {
        QTest::addColumn<bool>("withView");
        QTest::newRow("model") << false;
        QTest::newRow("model shown in the list's view") << true;
    }
    void selectionRules()
    {
        QFETCH(bool, withView);
        auto list = make(withView);
        QCOMPARE(list->selectedIndex(), -1);
        for (int ms : {1, 2, 3, 4})
            list->appendStep(step(ms));
        QCOMPARE(list->selectedIndex(), -1);
        list->setSelectedIndex(2);
        QCOMPARE(list->selectedIndex(), 2);
        list->insertStep(0, step(10));
        QCOMPARE(list->selectedIndex(), 3);
        QCOMPARE(list->step(3).durationMs, 3);
        list->insertStep(4, step(20));
        QCOMPARE(list->selectedIndex(), 3);
        list->removeStep(0);
        QCOMPARE(list->selectedIndex(), 2);
        list->removeStep(2);
        QCOMPARE(list->selectedIndex(), -1);
        QCOMPARE(durations(*list), (QList<int>{1, 2, 20, 4}));
        list->setSelectedIndex(7);
        QCOMPARE(list->selectedIndex(), -1);
        list->setSelectedIndex(3);
        list->setStep(3, step(30));
        QCOMPARE(list->step(3).durationMs, 30);
        QCOMPARE(list->selectedIndex(), 3);
        list->setSelectedIndex(-1);
        QCOMPARE(list->selectedIndex(), -1);
        list->clear();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->selectedIndex(), -1);
    }

    void rangeRules_data() { selectionRules_data(); }
    void rangeRules()
    {
        QFETCH(bool, withView);
        auto list = make(withView);
        QCOMPARE(list->selectedRange(), StepRange{});
        for (int ms : {1, 2, 3, 4, 5})
            list->appendStep(step(ms));
        list->setSelectedRange(1, 3, 3);
        QCOMPARE(list->selectedRange(), (StepRange{1, 3}));
        QCOMPARE(list->selectedIndex(), 3);
        list->setSelectedRange(1, 3, 2); // the current row may be inside
        QCOMPARE(list->selectedRange(), (StepRange{1, 3}));
        QCOMPARE(list->selectedIndex(), 2);
        list->appendStep(step(6));
        QCOMPARE(list->selectedRange(), (StepRange{1, 3}));
        // Inserting or removing leaves the current row alone selected.
        list->insertStep(0, step(10));
        QCOMPARE(list->selectedRange(), (StepRange{3, 3}));
        QCOMPARE(list->selectedIndex(), 3);
        list->setSelectedRange(0, 2, 0);
        list->removeStep(5);
        QCOMPARE(list->selectedRange(), (StepRange{0, 0}));
        list->setSelectedRange(2, 4, 4);
        list->setSelectedIndex(1);
        QCOMPARE(list->selectedRange(), (StepRange{1, 1}));
        // A range that does not hold its current row, or passes the rows,
        // selects nothing.
        list->setSelectedRange(2, 4, 1);
        QCOMPARE(list->selectedRange(), StepRange{});
        QCOMPARE(list->selectedIndex(), -1);
        list->setSelectedRange(3, 9, 3);
        QCOMPARE(list->selectedIndex(), -1);
        list->setSelectedRange(0, 1, 1);
        list->clear();
        QCOMPARE(list->selectedRange(), StepRange{});
    }

    // Every change of the steps reaches the edit buffer's rows 0..n-1; the
    // rows past the list keep what they held, as the store expects.
    void theEditBufferFollowsTheSteps()
    {
        auto list = make(false);
        d_.edit.EditBuffer[5][kTimeRow] = 555;
        Step first = step(40);
        first.positions.fill(200);
        list->setSteps({first, step(60), step(80)});
        QCOMPARE(d_.edit.EditBuffer[0][0], 200);
        QCOMPARE(d_.edit.EditBuffer[2][kTimeRow], 80);
        list->removeStep(0);
        QCOMPARE(d_.edit.EditBuffer[0][kTimeRow], 60);
        QCOMPARE(d_.edit.EditBuffer[1][kTimeRow], 80);
        QCOMPARE(d_.edit.EditBuffer[2][kTimeRow], 80); // past the list: as it was
        list->moveStep(1, 0);
        QCOMPARE(d_.edit.EditBuffer[0][kTimeRow], 80);
        QCOMPARE(d_.edit.EditBuffer[1][kTimeRow], 60);
        QCOMPARE(d_.edit.EditBuffer[5][kTimeRow], 555);
        list->setBreakMark(1, true);
        QCOMPARE(d_.edit.EditBuffer[1][kBreakRow], 1);
        QVERIFY(list->rowText(1).endsWith(QStringLiteral("\tBREAK!")));
        list->clearBreakPoints();
        QCOMPARE(d_.edit.EditBuffer[1][kBreakRow], 0);
        QVERIFY(!list->rowText(1).contains(QStringLiteral("BREAK!")));
    }
};

QTEST_MAIN(TestStepLists)
#include "tst_steplists.moc"
