// The list widget adapter and the in-memory list must follow the same
// selection rules, since the logic is tested against the latter.

#include "ui/Widgets.h"

#include <QTest>

#include <memory>

using namespace seq;

class TestStepLists : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QListWidget> widget_;

    std::unique_ptr<StepList> make(bool useWidget)
    {
        if (!useWidget)
            return std::make_unique<MemoryStepList>();
        widget_ = std::make_unique<QListWidget>();
        widget_->setSelectionMode(QAbstractItemView::SingleSelection);
        return std::make_unique<ListWidgetStepList>(widget_.get());
    }

    // The main window's list widget, which selects ranges.
    std::unique_ptr<StepList> makeRanged(bool useWidget)
    {
        if (!useWidget)
            return std::make_unique<MemoryStepList>();
        widget_ = std::make_unique<StepListWidget>();
        return std::make_unique<ListWidgetStepList>(widget_.get());
    }

private Q_SLOTS:
    void selectionRules_data()
    {
        QTest::addColumn<bool>("useWidget");
        QTest::newRow("memory") << false;
        QTest::newRow("widget") << true;
    }
    void selectionRules()
    {
        QFETCH(bool, useWidget);
        auto list = make(useWidget);
        QCOMPARE(list->selectedIndex(), -1);
        for (const char *row : {"a", "b", "c", "d"})
            list->appendRow(QString::fromLatin1(row));
        QCOMPARE(list->selectedIndex(), -1);
        list->setSelectedIndex(2);
        QCOMPARE(list->selectedIndex(), 2);
        list->insertRow(0, QStringLiteral("x"));
        QCOMPARE(list->selectedIndex(), 3);
        QCOMPARE(list->rowText(3), QStringLiteral("c"));
        list->insertRow(4, QStringLiteral("y"));
        QCOMPARE(list->selectedIndex(), 3);
        list->removeRow(0);
        QCOMPARE(list->selectedIndex(), 2);
        list->removeRow(2);
        QCOMPARE(list->selectedIndex(), -1);
        QCOMPARE(list->rows(), QStringList({"a", "b", "y", "d"}));
        list->setSelectedIndex(7);
        QCOMPARE(list->selectedIndex(), -1);
        list->setSelectedIndex(3);
        list->setRowText(3, QStringLiteral("z"));
        QCOMPARE(list->rowText(3), QStringLiteral("z"));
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
        QFETCH(bool, useWidget);
        auto list = makeRanged(useWidget);
        QCOMPARE(list->selectedRange(), StepRange{});
        for (const char *row : {"a", "b", "c", "d", "e"})
            list->appendRow(QString::fromLatin1(row));
        list->setSelectedRange(1, 3, 3);
        QCOMPARE(list->selectedRange(), (StepRange{1, 3}));
        QCOMPARE(list->selectedIndex(), 3);
        list->setSelectedRange(1, 3, 2); // the current row may be inside
        QCOMPARE(list->selectedRange(), (StepRange{1, 3}));
        QCOMPARE(list->selectedIndex(), 2);
        list->appendRow(QStringLiteral("f"));
        QCOMPARE(list->selectedRange(), (StepRange{1, 3}));
        // Inserting or removing leaves the current row alone selected.
        list->insertRow(0, QStringLiteral("x"));
        QCOMPARE(list->selectedRange(), (StepRange{3, 3}));
        QCOMPARE(list->selectedIndex(), 3);
        list->setSelectedRange(0, 2, 0);
        list->removeRow(5);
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
};

QTEST_MAIN(TestStepLists)
#include "tst_steplists.moc"
