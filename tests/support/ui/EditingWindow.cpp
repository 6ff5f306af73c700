/*
 * Sets up a fresh main window with known sequences and recording seams before showing it, and
 * types into its text boxes through real key events.
 */
#include "support/ui/EditingWindow.h"

#include "data/SequenceData.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "ui/Widgets.h"

#include <QTest>

namespace seq::test {

Form1 &EditingWindow::open(SettingsFile *settings)
{
    // The window holds a reference to the declaration, so the old window must go before its
    // declaration is replaced.
    w.reset();
    d = std::make_unique<Declaration>();
    w = std::make_unique<Form1>(*d);
    if (settings)
        w->useSettings(*settings);
    fillSequence(*d, 0, 6);
    fillSequence(*d, 3, 2, 300);
    w->setMessenger(&messages);
    w->setFileDialog(&files);
    OffsetCalc(d->store);
    stepList(*w).reloadShownSequence();
    stepList(*w).setSelectedIndex(1);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qWarning("main window not active");
    return *w;
}

void typeInto(TextBox *box, const QString &text)
{
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
}

} // namespace seq::test
