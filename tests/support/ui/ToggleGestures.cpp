/*
 * Switches a toggle button once by a gesture chosen by name. A test takes the names from
 * toggleWays as its cases and passes each to switchToggle, which compares it with the same
 * constants, so a new way needs an entry in both. Mouse and key go through QTest; the two screen
 * reader actions share accessibleAction, which also waits for the button to come up again.
 */
#include "support/ui/ToggleGestures.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

namespace seq::test {

namespace {

const QString kMouse = QStringLiteral("mouse");
const QString kSpace = QStringLiteral("Space key");
const QString kToggle = QStringLiteral("accessible Toggle");
const QString kPress = QStringLiteral("accessible Press");

bool accessibleAction(QAbstractButton *button, const QString &action)
{
    // Either pointer can be null: not every object has an accessible interface, and not every
    // interface offers actions. Both cases count as a gesture the button does not offer.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions)
        return false;
    // A checkable button lists only "Toggle"; "Press" is still carried out.
    if (action == QAccessibleActionInterface::toggleAction() &&
        !actions->actionNames().contains(action))
        return false;
    // The button may still be down when this returns; the wait below runs the event loop so that
    // it can be released, and gives false if it is still down at the timeout.
    actions->doAction(action);
    // "Press" holds the button down for a moment, then clicks it.
    return QTest::qWaitFor([button] { return !button->isDown(); });
}

} // namespace

QStringList toggleWays()
{
    return {kMouse, kSpace, kToggle, kPress};
}

bool switchToggle(QAbstractButton *button, const QString &way)
{
    if (way == kMouse) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    if (way == kSpace) {
        QTest::keyClick(button, Qt::Key_Space);
        return true;
    }
    if (way == kToggle)
        return accessibleAction(button, QAccessibleActionInterface::toggleAction());
    if (way == kPress)
        return accessibleAction(button, QAccessibleActionInterface::pressAction());
    return false;
}

} // namespace seq::test
