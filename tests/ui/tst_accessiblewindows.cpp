// Every top-level window of the editor is a window to assistive technology:
// it reports the role of a window or a dialog and its title as its name.

#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogConfig.h"
#include "ui/DialogInterp.h"
#include "ui/DialogTestSequence.h"
#include "ui/Form1.h"
#include "ui/TimelineWindow.h"

#include <QAccessible>
#include <QAction>
#include <QTest>

using namespace seq;

namespace {

// Opens each top-level window in turn and asks Qt's accessibility layer for its role, name and
// visibility. Every data row names a window through this enum, and the test builds a fresh main
// form for it. A switch then opens the requested window by the form's accessor, by a menu action
// or by direct construction. All the cases end in one pointer, on which the shared checks run once
// the window is exposed.
enum class Shown { Editor, Timeline, Configuration, Interpolation, SequenceEmulation };

} // namespace

// Qt Test keeps column values in QVariant, so both enum types must be known to the meta-type
// system before a data table can hold them.
Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(QAccessible::Role)

class TestAccessibleWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsReportRoleAndTitle_data()
    {
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("title");
        // "[*]" is Qt's placeholder for the modified mark. Qt does not show it literally in a
        // title, so the expected name must not contain it either.
        QTest::newRow("editor") << Shown::Editor << QAccessible::Window
                                << windowTitleText(QString()).remove(QStringLiteral("[*]"));
        QTest::newRow("timeline") << Shown::Timeline << QAccessible::Window
                                  << QStringLiteral("Sequence Timeline");
        QTest::newRow("configuration") << Shown::Configuration << QAccessible::Dialog
                                       << QStringLiteral("Configuration Window");
        QTest::newRow("interpolation")
            << Shown::Interpolation << QAccessible::Dialog << QStringLiteral("Interpolation");
        QTest::newRow("sequence emulation") << Shown::SequenceEmulation << QAccessible::Dialog
                                            << QStringLiteral("Sequence Emulation");
    }

    void windowsReportRoleAndTitle()
    {
        QFETCH(Shown, shown);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, title);
        // Declared before the form built on it, so that it is destroyed after the form.
        Declaration d;
        Form1 w(d);
        test::RecordingMessenger messenger;
        w.setMessenger(&messenger);
        w.show();
        // Declared outside the switch so that the dialog is still alive for the checks below. It
        // is also destroyed before its parent form, which then has no child left to delete a
        // second time.
        std::unique_ptr<DialogInterp> interpolation;
        QWidget *window = &w;
        switch (shown) {
        case Shown::Editor:
            break;
        case Shown::Timeline:
            window = &test::Form1Access::timelineWindow(w);
            window->show();
            break;
        case Shown::Configuration:
            // The action must return while the dialog stays open: the pointer is fetched only
            // afterwards, and a dialog that blocked here would stall the test.
            test::ui(w).Configuration->trigger();
            window = test::Form1Access::dialogConfig(w);
            break;
        case Shown::Interpolation:
            interpolation = std::make_unique<DialogInterp>(&w);
            interpolation->show();
            window = interpolation.get();
            break;
        case Shown::SequenceEmulation:
            test::ui(w).SequenceEmulator->trigger();
            window = test::Form1Access::dialogTestSequence(w);
            break;
        }
        // Catches a dialog that was never created, and a widget that is embedded in another
        // instead of being a window of its own.
        QVERIFY(window && window->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), title);
        QVERIFY(!accessible->state().invisible);
    }
};

QTEST_MAIN(TestAccessibleWindows)
#include "tst_accessiblewindows.moc"
