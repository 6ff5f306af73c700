/*
 * Shows a start button and a read-only name box for each sequence, and passes the clicks to the
 * controller with the sequence's index. The controller gets the dialog itself in Load, at the end
 * of the constructor, and can write to it through setSequenceName and setHighlighted. Closing goes
 * through done, which unloads the controller once before the dialog is hidden.
 */
#include "ui/DialogTestSequence.h"

#include "emulation/SequenceEmulation.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace seq {

QString DialogTestSequence::sequenceCaption(int sequence)
{
    // One blank before "n°" for 0 and 10, two for the others.
    const bool oneBlank = sequence == 0 || sequence == 10;
    return tr("Sequence%1n\u00B0 %2")
        .arg(oneBlank ? QStringLiteral(" ") : QStringLiteral("  "))
        .arg(sequence);
}

DialogTestSequence::DialogTestSequence(SequenceEmulation &controller, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , controller_(controller)
{
    setObjectName(QStringLiteral("DialogTestSequence"));
    setWindowTitle(tr("Sequence Emulation"));
    setModal(false);

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    // The name boxes: button face behind highlight-text letters.
    QPalette namePalette = palette();
    namePalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    namePalette.setColor(QPalette::Text, palette().color(QPalette::HighlightedText));

    for (int i = 0; i < kSequences; ++i) {
        auto *button = new QPushButton(sequenceCaption(i), this);
        button->setObjectName(QStringLiteral("CommandSequenceEmulation_%1").arg(i));
        // With autoDefault on, Qt could make one of these the dialog's default button, and Enter
        // would then start a sequence on the board.
        button->setAutoDefault(false);
        button->setFixedSize(120, 24);
        CommandSequenceEmulation[i] = button;
        // The index is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this,
                [this, i] { controller_.CommandSequenceEmulation(i); });

        auto *name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("TextSeqName_%1").arg(i));
        name->setAccessibleName(tr("Sequence %1 name").arg(i));
        name->setReadOnly(true);
        name->setFixedSize(220, 24);
        name->setPalette(namePalette);
        TextSeqName[i] = name;

        grid->addWidget(button, i, 0);
        grid->addWidget(name, i, 1);
    }

    CommandStopEmulation = new QPushButton(tr("STOP"), this);
    CommandStopEmulation->setObjectName(QStringLiteral("CommandStopEmulation"));
    CommandStopEmulation->setAutoDefault(false);
    CommandStopEmulation->setFixedHeight(40);
    // A style sheet, so that the colour is drawn whatever the platform style.
    CommandStopEmulation->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(255,128,128); color: black;"
                       " font-weight: bold; border: 1px solid rgb(150,60,60); border-radius: 3px; }"
                       "QPushButton:pressed { background-color: rgb(225,100,100); }"
                       "QPushButton:focus { border: 2px solid rgb(120,40,40); }"));
    connect(CommandStopEmulation, &QPushButton::clicked, this,
            [this] { controller_.CommandStopEmulation(); });
    // The sequences fill rows 0 to kSequences - 1, so row kSequences is the first free one; the
    // button spans both columns.
    grid->addWidget(CommandStopEmulation, kSequences, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Comes after the loop because loading may write to the name boxes, whose pointers are null
    // until the loop has set them.
    controller_.Load(*this);
    // Loading disabled the main window and with it its child windows; this
    // one is the window that takes input while it is open.
    setEnabled(true);
}

void DialogTestSequence::setSequenceName(int sequence, const QString &name)
{
    // A number outside the range is ignored, as it is in setHighlighted.
    if (sequence >= 0 && sequence < kSequences)
        TextSeqName[sequence]->setText(name);
}

void DialogTestSequence::setHighlighted(int sequence, bool highlighted)
{
    if (sequence < 0 || sequence >= kSequences)
        return;
    QLineEdit *box = TextSeqName[sequence];
    // Starts from the box's own palette, so that just the background changes and the letters keep
    // the colour given in the constructor.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, highlighted ? highlightColour() : palette().color(QPalette::Window));
    box->setPalette(p);
}

void DialogTestSequence::done(int result)
{
    if (!unloaded_) {
        // Set before the call, so that a second done, even one arriving during Unload, does not
        // unload again. Unloading comes before QDialog::done, which hides the dialog and deletes
        // it if it is marked to be deleted on close.
        unloaded_ = true;
        controller_.Unload();
    }
    QDialog::done(result);
}

} // namespace seq
