/*
 * Puts the program's messages, questions and file choices into modal Qt dialogs, each built on the
 * stack and run with exec(), so the caller waits for the result. A question's answers become
 * buttons, and the clicked button is mapped back to its answer. The file dialog is filled from the
 * shared settings() and writes the chosen path back there, so the caller reads the path from the
 * settings and only success from the return value.
 */
#include "ui/QtSeams.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace seq {

void MessageBoxMessenger::inform(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

void MessageBoxMessenger::warn(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

// The order of `buttons` matters: the first one becomes the default that Enter presses. `escape`
// is also the result when no listed button was clicked.
Answer MessageBoxMessenger::ask(const QString &title, const QString &text,
                                const QList<Answer> &buttons, Answer escape)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent_);
    // Remembers which answer each button stands for, in the order asked.
    QList<QPair<QAbstractButton *, Answer>> shown;
    for (const Answer answer : buttons) {
        QAbstractButton *button = nullptr;
        switch (answer) {
        case Answer::Save:
            button = box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "Save"),
                                   QMessageBox::AcceptRole);
            break;
        case Answer::Discard:
            button =
                box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "Discard"),
                              QMessageBox::DestructiveRole);
            break;
        case Answer::Cancel:
            button =
                box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "Cancel"),
                              QMessageBox::RejectRole);
            break;
        case Answer::Restore:
            button =
                box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "Restore"),
                              QMessageBox::AcceptRole);
            break;
        case Answer::Yes:
            button = box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "Yes"),
                                   QMessageBox::YesRole);
            break;
        case Answer::No:
            button = box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "No"),
                                   QMessageBox::NoRole);
            break;
        case Answer::Overwrite:
            button =
                box.addButton(QCoreApplication::translate("seq::MessageBoxMessenger", "Overwrite"),
                              QMessageBox::DestructiveRole);
            break;
        }
        // The object name is the translated caption, so it changes with the language.
        button->setObjectName(button->text());
        // An `escape` that is not among `buttons` sets no escape button here.
        if (answer == escape)
            box.setEscapeButton(button);
        shown.append({button, answer});
    }
    // The list holds QAbstractButton pointers, while setDefaultButton() needs the QPushButton that
    // addButton() made.
    if (!shown.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(shown.constFirst().first));
    box.exec();
    // For buttons added by text, exec() returns no usable standard value, so the clicked button is
    // compared by pointer.
    for (const auto &[button, answer] : shown) {
        if (box.clickedButton() == button)
            return answer;
    }
    return escape;
}

// Splits at each '|' and takes the parts in pairs: "Data Files (*.dat)|*.dat|All|*.*" gives "Data
// Files (*.dat)" and "All (*.*)". A description whose parenthesis lacks the pattern gets a second
// one: "Data (old)|*.dat" gives "Data (old) (*.dat)". A last part without a partner is dropped, so
// a filter with no '|' gives an empty list.
QStringList QtFileDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const QString pattern = parts.at(i + 1);
        // QFileDialog reads the patterns from the parenthesis of the name.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(pattern);
        else if (!description.contains(pattern))
            description = description.trimmed() + QStringLiteral(" (%1)").arg(pattern);
        result << description;
    }
    return result;
}

bool QtFileDialog::showSave()
{
    return show(true);
}

bool QtFileDialog::showOpen()
{
    return show(false);
}

bool QtFileDialog::show(bool save)
{
    // A reference, so that the path stored at the end reaches the caller's settings.
    FileDialogSettings &s = settings();
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::AnyFile);
    // The save commands ask before replacing a file themselves (through the
    // messenger, so that the question can be answered without a window).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (s.flags & 4)
        dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = nameFilters(s.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1: 2 selects filters.at(1). An index out of range, such as 0, leaves
    // the dialog's own choice.
    if (s.filterIndex >= 1 && s.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(s.filterIndex - 1));
    // Qt adds this suffix to a name typed without one.
    if (!s.defaultExt.isEmpty())
        dialog.setDefaultSuffix(s.defaultExt);
    if (!s.fileName.isEmpty())
        dialog.selectFile(s.fileName);
    // A cancelled dialog returns before anything is written, so fileName keeps its earlier value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    s.fileName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return true;
}

} // namespace seq
