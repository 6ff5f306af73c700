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
};

QTEST_MAIN(TestStepLists)
#include "tst_steplists.moc"
