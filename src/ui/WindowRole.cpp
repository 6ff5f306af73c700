/*
 * Gives widgets of registered classes a window role in Qt's accessibility. A shared set of class
 * names links registration to the factory, which returns null for whatever it does not handle, so
 * that Qt looks further.
 */
#include "ui/WindowRole.h"

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QSet>
#include <QWidget>

namespace seq {

namespace {

QSet<QString> &windowClasses()
{
    static QSet<QString> names;
    return names;
}

// Asked for each class of the object, the most derived first.
QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWindow() || !windowClasses().contains(className))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void reportAsWindow(const QMetaObject &windowClass)
{
    // An empty set marks the first registration, so this test must come before the insert.
    if (windowClasses().isEmpty())
        QAccessible::installFactory(&windowInterface);
    windowClasses().insert(QString::fromLatin1(windowClass.className()));
}

} // namespace seq
