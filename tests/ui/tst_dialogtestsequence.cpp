// The dialog "Sequence Emulation" on the real main window, offscreen: how it
// looks, how the menu opens it, that it stays usable while the main window is
// disabled, and how closing it gives the main window back.

#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/ui/WindowRig.h"
#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace seq;

namespace {

struct Window : test::WindowRig {
    Window() { QVERIFY(show()); }

    // Opens the dialog as a user does, through the menu action, and returns the window's own
    // pointer to it. The pointer is read straight after trigger(), so the action has to create the
    // dialog before it returns. Null means either that no dialog came up or that it was not
    // exposed in time; callers check it before use.
    DialogTestSequence *open()
    {
        test::ui(w).SequenceEmulator->trigger();
        DialogTestSequence *opened = test::Form1Access::dialogTestSequence(w);
        if (opened && !QTest::qWaitForWindowExposed(opened))
            return nullptr;
        return opened;
    }
};

// Draws the widget into a picture and reads one pixel. The picture is in device pixels while the
// point is in widget coordinates, hence the scaling: at a ratio of 2, point (8, 10) is read at
// pixel (16, 20).
QColor colourAt(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point * widget->devicePixelRatioF());
}

bool editingEnabled(const Form1 &w)
{
    return w.isEnabled() && test::ui(w).FrameBuffEdit->isEnabled() &&
           test::ui(w).ListSequence->isEnabled() && test::ui(w).FrameMan->isEnabled() &&
           test::ui(w).FramePCEmu->isEnabled();
}

// Not the plain opposite of editingEnabled(): each part must be off here, so a half-restored
// window, say with only FrameMan disabled, satisfies neither.
bool editingDisabled(const Form1 &w)
{
    return !w.isEnabled() && !test::ui(w).FrameBuffEdit->isEnabled() &&
           !test::ui(w).ListSequence->isEnabled() && !test::ui(w).FrameMan->isEnabled() &&
           !test::ui(w).FramePCEmu->isEnabled();
}

} // namespace

class TestDialogTestSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The alert test expects this name as the message title; without it Qt would fall back to the
    // name of the test program.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Servo Sequencer")); }

    void captionsAndWindowKind()
    {
        Window f;
        // A fresh store counts as changed, and opening the dialog would then raise the alert, so
        // tests about other matters clear the flag first.
        f.d.store.SequencesChanged = false;
        DialogTestSequence *dialog = f.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Sequence Emulation"));
        QCOMPARE(dialog->windowType(), Qt::Dialog);
        QCOMPARE(dialog->parentWidget(), &f.w); // owned: no task-bar entry of its own
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->CommandStopEmulation->text(), QStringLiteral("STOP"));

        // Compared letter for letter, spacing included: entries 0 and 10 have one space before the
        // n, the others two. The list needs at least kSequences entries, as the loop indexes it by
        // sequence.
        const QStringList captions = {
            "Sequence n° 0",   "Sequence  n° 1",  "Sequence  n° 2",  "Sequence  n° 3",
            "Sequence  n° 4",  "Sequence  n° 5",  "Sequence  n° 6",  "Sequence  n° 7",
            "Sequence  n° 8",  "Sequence  n° 9",  "Sequence n° 10",  "Sequence  n° 11",
            "Sequence  n° 12", "Sequence  n° 13", "Sequence  n° 14", "Sequence  n° 15"};
        for (int i = 0; i < kSequences; ++i) {
            QCOMPARE(dialog->CommandSequenceEmulation[i]->text(), captions[i]);
            QLineEdit *name = dialog->TextSeqName[i];
            QVERIFY(name->isReadOnly());
            QCOMPARE(name->accessibleName(), QStringLiteral("Sequence %1 name").arg(i));
            QCOMPARE(name->palette().color(QPalette::Text),
                     dialog->palette().color(QPalette::HighlightedText));
            if (i > 0) { // one row each, top to bottom, the name beside its button
                QVERIFY(dialog->CommandSequenceEmulation[i]->y() >
                        dialog->CommandSequenceEmulation[i - 1]->y());
                QCOMPARE(name->y(), dialog->CommandSequenceEmulation[i]->y());
            }
            QVERIFY(name->x() > dialog->CommandSequenceEmulation[i]->x());
        }
    }

    void coloursAreDrawn()
    {
        Window f;
        f.d.store.SequencesChanged = false;
        DialogTestSequence *dialog = f.open();
        QVERIFY(dialog);
        QPushButton *stop = dialog->CommandStopEmulation;
        QCOMPARE(colourAt(stop, {8, stop->height() / 2}), QColor(255, 128, 128));

        QLineEdit *box = dialog->TextSeqName[5];
        const QPoint inside(box->width() - 8, box->height() / 2);
        // The box goes through three colours: the button colour before any highlighting, a pale
        // red while highlighted, and the window colour afterwards. Switching the highlight off
        // therefore does not bring back the first colour.
        QCOMPARE(colourAt(box, inside), dialog->palette().color(QPalette::Button));
        dialog->setHighlighted(5, true);
        QCOMPARE(colourAt(box, inside), QColor(255, 245, 245));
        dialog->setHighlighted(5, false);
        QCOMPARE(colourAt(box, inside), dialog->palette().color(QPalette::Window));
    }

    void theMenuWarnsWithTheApplicationsTitleBeforeShowing()
    {
        Window f;
        QVERIFY(f.d.store.SequencesChanged); // as after start-up
        // Starts as true so that the last check also fails if the alert never comes and the
        // callback never runs.
        bool dialogOpenAtAlert = true;
        // Looks for the dialog at the moment of the alert, because once open() returns both have
        // happened and their order can no longer be seen.
        f.messenger.onMessage = [&](const test::RecordingMessenger::Message &) {
            dialogOpenAtAlert = !test::Form1Access::dialogTestSequence(f.w).isNull();
        };
        QVERIFY(f.open());
        QCOMPARE(f.messenger.messages,
                 (QList<test::RecordingMessenger::Message>{
                     {"Servo Sequencer",
                      "Alert: sequences changed form the last Flash programmation!"}}));
        QVERIFY(!dialogOpenAtAlert);
    }

    void noAlertWhenTheSequencesAreAsProgrammed()
    {
        Window f;
        f.d.store.SequencesChanged = false;
        QVERIFY(f.open());
        QVERIFY(f.messenger.messages.isEmpty());
    }

    void theNamesAreReadAtLoading()
    {
        Window f;
        f.d.store.SequencesChanged = false;
        f.d.config.SequenceName[0] = QStringLiteral("wave");
        f.d.config.SequenceName[15] = QStringLiteral("bow, deep");
        DialogTestSequence *dialog = f.open();
        QVERIFY(dialog);
        QCOMPARE(dialog->TextSeqName[0]->text(), QStringLiteral("wave"));
        QCOMPARE(dialog->TextSeqName[15]->text(), QStringLiteral("bow, deep"));
        QCOMPARE(dialog->TextSeqName[7]->text(), QString());
        // The box keeps the text it took when the dialog loaded, so a later change in the
        // configuration does not reach a dialog already open.
        f.d.config.SequenceName[0] = QStringLiteral("later");
        QCOMPARE(dialog->TextSeqName[0]->text(), QStringLiteral("wave"));
    }

    void theDialogStaysUsableWhileTheMainWindowIsDisabled()
    {
        Window f;
        f.d.store.SequencesChanged = false;
        DialogTestSequence *dialog = f.open();
        QVERIFY(dialog);
        // Disabling a widget disables its children too, and the dialog is a child of the main
        // window. Being a window itself, it can be enabled while its parent is not, so both states
        // are checked together.
        QVERIFY(editingDisabled(f.w));
        QVERIFY(dialog->isEnabled());
        QVERIFY(dialog->CommandSequenceEmulation[5]->isEnabled());

        // Without a port a sequence button only tells the user.
        QTest::mouseClick(dialog->CommandSequenceEmulation[5], Qt::LeftButton);
        QCOMPARE(f.messenger.texts(), QStringList{"No Connection Available!"});
        QCOMPARE(f.messenger.messages[0].title, QStringLiteral("Program"));
        // -1 means that no row is highlighted: the refused request must not leave sequence 5
        // marked.
        QCOMPARE(test::Form1Access::sequenceEmulation(f.w).highlighted(), -1);

        // A click on the main window does nothing while the dialog is open.
        QTest::mouseClick(test::ui(f.w).CommandAdd, Qt::LeftButton);
        QCOMPARE(test::ui(f.w).ListSequence->model()->rowCount(), 0);
    }

    void closingGivesTheMainWindowBack_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("escape") << true;
    }
    void closingGivesTheMainWindowBack()
    {
        QFETCH(bool, escape);
        Window f;
        f.d.store.SequencesChanged = false;
        DialogTestSequence *dialog = f.open();
        QVERIFY(dialog);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QVERIFY(dialog->close());
        // Deletion may come later through the event loop, so a hidden dialog is accepted here. The
        // main window and the emulation state get no such delay: they must be back in order once
        // the close has been handled.
        QVERIFY(test::Form1Access::dialogTestSequence(f.w).isNull() || !dialog->isVisible());
        QVERIFY(editingEnabled(f.w));
        QVERIFY(!test::Form1Access::sequenceEmulation(f.w).isLoaded());
        QTRY_VERIFY(test::Form1Access::dialogTestSequence(f.w).isNull()); // deleted on close
        QVERIFY(f.messenger.messages.isEmpty());

        QVERIFY(f.open()); // and it opens again
        QVERIFY(editingDisabled(f.w));
    }
};

QTEST_MAIN(TestDialogTestSequence)
#include "tst_dialogtestsequence.moc"
