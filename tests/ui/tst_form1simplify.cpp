// "Edit" / "Simplify Steps..." on the real main window: the dialog counts the
// steps the selection becomes at the tolerance before anything changes,
// "Simplify" replaces them as one undo step that undo takes back, a
// selection too short is refused through the messenger. The dialog is
// opened without waiting for it, so the test works it as a user would.

#include "files/SettingsFile.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogSimplify.h"
#include "ui/Form1.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>

using namespace seq;
using namespace seq::test;

namespace {

DialogSimplify *openDialog(Form1 &w)
{
    ui(w).EditSimplify->trigger();
    for (DialogSimplify *dialog : w.findChildren<DialogSimplify *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestForm1Simplify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The settings a window uses while it is given none.
    void init() { QSettings().remove(simplifyToleranceKey()); }

    void theCountComesBeforeTheChange()
    {
        Declaration d;
        Form1 w(d);
        RecordingMessenger messages;
        w.setMessenger(&messages);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A pose, a slow turn of channel 0 recorded a unit every 20 ms,
        // another pose.
        LoadedSteps steps{{{128}, 500}};
        for (int i = 0; i < 30; ++i)
            steps.append({{100 + i}, 20});
        steps.append({{40}, 500});
        loadSteps(stepList(w), steps);
        const QStringList before = stepList(w).rows();
        QUndoStack &undo = Form1Access::history(w).stack();
        const int undoSteps = undo.count();

        stepList(w).setSelectedRange(1, 30, 30);
        DialogSimplify *dialog = openDialog(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->tolerance()->value(), 1.0); // the default
        dialog->tolerance()->setValue(0.0);
        QCOMPARE(dialog->countLabel()->text(),
                 QStringLiteral("These 30 steps cannot become fewer at this tolerance."));
        QVERIFY(!dialog->simplifyButton()->isEnabled());
        dialog->tolerance()->setValue(2.0);
        QCOMPARE(dialog->countLabel()->text(), QStringLiteral("30 steps become 6."));
        QCOMPARE(stepList(w).rows(), before); // nothing yet
        QVERIFY(dialog->simplifyButton()->isEnabled());
        dialog->simplifyButton()->click();

        QCOMPARE(stepList(w).rowCount(), 8);
        QCOMPARE(stepList(w).rowText(1), before[1]);
        QCOMPARE(stepList(w).rowText(6), before[30]);
        QCOMPARE(undo.count(), undoSteps + 1);
        QCOMPARE(undo.undoText(), QStringLiteral("Simplify Steps"));
        QVERIFY(messages.messages.isEmpty());
        // The tolerance is kept for the next time.
        QCOMPARE(w.settings().value(simplifyToleranceKey()).toDouble(), 2.0);

        ui(w).EditUndo->trigger();
        QCOMPARE(stepList(w).rows(), before);

        // Cancel changes nothing.
        stepList(w).setSelectedRange(1, 30, 30);
        dialog = openDialog(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->tolerance()->value(), 2.0);
        dialog->reject();
        QCOMPARE(stepList(w).rows(), before);
        QCOMPARE(undo.count(), undoSteps + 1); // the undone step, redoable

        // One step is no range: refused, no dialog.
        stepList(w).setSelectedIndex(4);
        QVERIFY(!openDialog(w));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(stepList(w).rows(), before);
    }
};

QTEST_MAIN(TestForm1Simplify)
#include "tst_form1simplify.moc"
