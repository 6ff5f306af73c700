// How the channel panel's controls reach its controllers.

#include "ui/ChannelPanelPresenter.h"

#include "data/Position.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/Form1.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

namespace seq {

namespace {

// Narrows, then shrinks, the font of a box until `widest` fits inside it, so
// that a narrow read-out shows its whole text rather than a scrolled part.
void fitFont(TextBox *box, const QString &widest)
{
    // The frame is asked of the box's own style, since its width differs between styles.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // A box 50 pixels wide with a frame of 2 leaves 50 - 4 - 6 = 40 for the text.
    const int room = box->width() - 2 * frame - 6; // the line edit's own margins and cursor
    QFont font = box->font();
    // Captures the font by reference, so each call measures the font as the loops have changed it
    // so far.
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(widest) <= room; };
    // Tries widths from 100 down to 75 percent in steps of 5 and stops at the first that fits,
    // which keeps the height of the text as long as possible.
    for (int stretch = 100; stretch >= 75 && !fits(); stretch -= 5)
        font.setStretch(stretch);
    // Runs only if narrowing was not enough. A 9 point font goes to 8.5, then 8, and no lower than
    // 6, even if the text still does not fit. A font set in pixels reports -1 here and is left at
    // its size.
    for (qreal size = font.pointSizeF(); size > 6 && !fits(); size -= 0.5)
        font.setPointSizeF(size - 0.5);
    box->setFont(font);
}

} // namespace

void ChannelPanelPresenter::connectControls()
{
    // The widest read-outs: "-63.5 °" and "-127".
    for (int c = 0; c < kChannels; ++c) {
        // The box widths are read here, during construction, so the boxes need their size before
        // the presenter is made.
        fitFont(ui_.angleBox(c), QStringLiteral("-63.5") + degreeSuffix());
        fitFont(ui_.channelBoxes[c], QStringLiteral("-127"));
    }

    QObject *context = this;
    // The handlers copy this bare pointer, so the local may go out of scope; the controller itself
    // is owned by the presenter.
    ChannelControls *channels = channelControls_.get();
    // The slider sends its own index with the value, so the handler need not capture c.
    for (int c = 0; c < kChannels; ++c)
        connect(ui_.CWSlide1[c], &CWSlide::valueChanged, context,
                [channels](int index, int value) { channels->onSliderValueChanged(index, value); });
    for (int k = 0; k < 2 * kChannels; ++k) {
        // Covers the value boxes and the degree boxes alike; k tells the controller which one
        // called, and the filter's result goes back to that box.
        ui_.channelBoxes[k]->setKeyFilter(
            [channels, k](int key) { return channels->onBoxKeyPress(k, key); });
        connect(ui_.channelBoxes[k], &TextBox::focusLost, context,
                [channels, k] { channels->onBoxFocusLost(k); });
    }

    StepEditing *editing = stepEditing_.get();
    // clicked carries a checked flag, which Qt drops because the handlers take no argument.
    const auto onClick = [context](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, context, handler);
    };
    onClick(ui_.CommandAdd, [editing] { editing->CommandAdd(); });
    onClick(ui_.CommandRem, [editing] { editing->CommandRem(); });
    onClick(ui_.CommandReplace, [editing] { editing->CommandReplace(); });
    onClick(ui_.CommandClear, [editing] { editing->CommandClear(); });
    onClick(ui_.CommandClearAll, [editing] { editing->CommandClearAll(); });
    onClick(ui_.nextStepButton, [editing] { editing->nextStep(); });
    onClick(ui_.previousStepButton, [editing] { editing->previousStep(); });
    onClick(ui_.CommandUpdate, [editing] { editing->CommandUpdate(); });

    SequenceNavigation *navigation = sequenceNavigation_.get();
    onClick(ui_.CommandMoreSeq, [navigation] { navigation->CommandMoreSeq(); });
    onClick(ui_.CommandLessSeq, [navigation] { navigation->CommandLessSeq(); });
    // None of the three list handlers passes on a position, so the navigation has to find the row
    // concerned by itself.
    connect(ui_.ListSequence, &StepListView::doubleClicked, context,
            [navigation] { navigation->onListDoubleClicked(); });
    connect(ui_.ListSequence, &StepListView::pressed, context,
            [navigation] { navigation->onListPressed(); });
    connect(ui_.ListSequence, &StepListView::released, context,
            [navigation] { navigation->onListReleased(); });
}

} // namespace seq
