// What the timeline window says of the board's 20-ms grid, and "Fit to the
// Board's 20-ms Grid".

#include "ui/TimelineWindow.h"

#include "controllers/TimelineController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace seq {

// Builds the row with the grid note and the fit button, and keeps both in step with the
// controller. The button triggers the window's action, so a click and the key take one path to
// fitToBoardGrid. The controller's signals then bring refreshGrid, which reads the drift afresh;
// until it first runs the note is empty. The returned layout has no parent yet, so the caller must
// put it into one.
QLayout *TimelineWindow::buildGridBar()
{
    gridNote_ = new QLabel(this);
    gridNote_->setObjectName(QStringLiteral("TimelineGridNote"));
    gridNote_->setAccessibleName(tr("Steps off the board's 20-ms grid"));
    // An ignored width keeps a long note from widening the window; refreshGrid repeats the text as
    // the tooltip, where it can be read whole.
    gridNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    fitGrid_ = new QPushButton(TimelineController::fitCaption(), this);
    fitGrid_->setObjectName(QStringLiteral("TimelineFitGrid"));
    fitGrid_->setAccessibleName(TimelineController::fitCaption());
    fitGrid_->setToolTip(tr("Move every step's end to the nearest 20 ms from the sequence's "
                            "start, so that the board plays the steps where they are shown "
                            "(Ctrl+Shift+G)"));
    // The key is the window's, as the zoom's are.
    auto *fit = new QAction(TimelineController::fitCaption(), this);
    fit->setObjectName(QStringLiteral("TimelineFitGridAction"));
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    connect(fit, &QAction::triggered, this, [this] { controller_.fitToBoardGrid(); });
    addAction(fit);
    connect(fitGrid_, &QPushButton::clicked, fit, &QAction::trigger);

    connect(&controller_, &TimelineController::timelineChanged, this, &TimelineWindow::refreshGrid);
    // Previews count too, so the note follows a step while its change is not yet final.
    connect(&controller_, &TimelineController::stepPreviewed, this, &TimelineWindow::refreshGrid);

    auto *bar = new QHBoxLayout;
    bar->addWidget(gridNote_, 1);
    bar->addWidget(fitGrid_);
    return bar;
}

void TimelineWindow::refreshGrid()
{
    const QString text = controller_.boardDriftText();
    gridNote_->setText(text);
    gridNote_->setToolTip(text);
    fitGrid_->setEnabled(!controller_.boardDrift().onGrid());
}

} // namespace seq
