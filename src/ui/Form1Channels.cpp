/*
 * Builds the controllers of the channel panel and ties the window's sliders, boxes, buttons and
 * step list to them. Input reaches a controller through the lambdas below, and the controllers
 * answer through one shared Form1ChannelsView. That view is also the context of the signal
 * connections, so deleting it ends them. ChannelControls is made before StepEditing and
 * SequenceNavigation because both are given it. The window's controls and its link must exist
 * before setupChannels() runs.
 */
#include "controllers/LinkChannelOutput.h"
#include "data/Position.h"
#include "ui/Form1.h"
#include "ui/Form1ChannelsView.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

namespace seq {

namespace {

// Narrows, then shrinks, the font of a box until `widest` fits inside it, so
// that a narrow read-out shows its whole text rather than a scrolled part.
void fitFont(TextBox *box, const QString &widest)
{
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const int room = box->width() - 2 * frame - 6; // the line edit's own margins and cursor
    QFont font = box->font();
    // Captures the font by reference, so each call measures it as the loops have left it so far.
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(widest) <= room; };
    // Tries stretch 100 first, then 95, 90 and so on down to 75.
    for (int stretch = 100; stretch >= 75 && !fits(); stretch -= 5)
        font.setStretch(stretch);
    // Reached at the narrowest stretch if the text is still too wide: a 7-point font tries 6.5,
    // then 6, and stops there whether or not the text fits. A font sized in pixels reports -1 here
    // and keeps its size.
    for (qreal size = font.pointSizeF(); size > 6 && !fits(); size -= 0.5)
        font.setPointSizeF(size - 0.5);
    box->setFont(font);
}

} // namespace

void Form1::setupChannels()
{
    // The widest read-outs: "-63.5 °" and "-127".
    for (int c = 0; c < kChannels; ++c) {
        fitFont(Text1[c + kChannels], QStringLiteral("-63.5") + degreeSuffix());
        fitFont(Text1[c], QStringLiteral("-127"));
    }

    auto view = std::make_unique<Form1ChannelsView>(*this);
    Form1ChannelsView *context = view.get();
    channelOutput = std::make_unique<LinkChannelOutput>(*link); // made by setupLink
    channelControls =
        std::make_unique<ChannelControls>(decl.edit, decl.config, *view, *channelOutput);
    stepEditing =
        std::make_unique<StepEditing>(decl.store, decl.edit, stepList_, *view, *channelControls);
    sequenceNavigation = std::make_unique<SequenceNavigation>(decl.store, decl.edit, decl.config,
                                                              stepList_, *view, *channelControls);
    // The move hands over ownership but leaves the object where it is, so the references and the
    // context pointer taken above stay valid.
    channelPanelView = std::move(view);

    ChannelControls *channels = channelControls.get();
    for (int c = 0; c < kChannels; ++c)
        connect(CWSlide1[c], &CWSlide::valueChanged, context,
                [channels](int index, int value) { channels->onSliderValueChanged(index, value); });
    // Box k is an offset below kChannels and an angle from there on: with 12 channels, boxes 3 and
    // 15 both belong to channel 3.
    for (int k = 0; k < 2 * kChannels; ++k) {
        Text1[k]->setKeyFilter([channels, k](int key) { return channels->onBoxKeyPress(k, key); });
        connect(Text1[k], &TextBox::focusLost, context,
                [channels, k] { channels->onBoxFocusLost(k); });
    }

    StepEditing *editing = stepEditing.get();
    const auto onClick = [context](QPushButton *button, auto handler) {
        connect(button, &QPushButton::clicked, context, handler);
    };
    onClick(CommandAdd, [editing] { editing->CommandAdd(); });
    onClick(CommandRem, [editing] { editing->CommandRem(); });
    onClick(CommandReplace, [editing] { editing->CommandReplace(); });
    onClick(CommandClear, [editing] { editing->CommandClear(); });
    onClick(CommandClearAll, [editing] { editing->CommandClearAll(); });
    onClick(CommandUp, [editing] { editing->CommandUp(); });
    onClick(CommandDwn, [editing] { editing->CommandDwn(); });
    onClick(CommandUpdate, [editing] { editing->CommandUpdate(); });

    SequenceNavigation *navigation = sequenceNavigation.get();
    onClick(CommandMoreSeq, [navigation] { navigation->CommandMoreSeq(); });
    onClick(CommandLessSeq, [navigation] { navigation->CommandLessSeq(); });
    connect(ListSequence, &StepListWidget::doubleClicked, context,
            [navigation] { navigation->onListDoubleClicked(); });
    connect(ListSequence, &StepListWidget::pressed, context,
            [navigation] { navigation->onListPressed(); });
    connect(ListSequence, &StepListWidget::released, context,
            [navigation] { navigation->onListReleased(); });
}

} // namespace seq
