#pragma once

// The channel panel of the main window: the sliders and their boxes
// (ShowStep/SendStep), the step editing buttons ("Add" .. "Reset"), "+" and
// "-", and the step list's gestures. It makes the channel, step-editing and
// navigation controllers over the steps and the link, and is the view they
// show the panel, the step labels and the copy target through.
//
// It is a QObject so that it can be the context of the connections to those
// controllers: it goes, and with it every connection, before the widgets do.

#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "controllers/SequenceNavigation.h"
#include "controllers/StepEditing.h"

#include <QObject>

#include <memory>

namespace seq {

class CaptionPresenter;
class EditHistory;
class Form1;
class Link;
class StepListModel;
struct Declaration;
struct Form1Controls;

class ChannelPanelPresenter : public QObject, public ChannelPanelView {
    Q_OBJECT
public:
    ChannelPanelPresenter(Form1 &window, Form1Controls &controls, CaptionPresenter &captions,
                          Declaration &declaration, StepListModel &steps, Link &link,
                          EditHistory &history);
    ~ChannelPanelPresenter() override;

    ChannelControls &channelControls() { return *channelControls_; }
    StepEditing &stepEditing() { return *stepEditing_; }
    SequenceNavigation &navigation() { return *sequenceNavigation_; }

    // ChannelPanelView.
    void setSliderValue(int channel, int value) override;
    QString boxText(int box) const override;
    void setBoxText(int box, const QString &text) override;
    int stepDuration() const override;
    void setStepDuration(int milliseconds) override;
    void setStepLabel(const QString &text) override;
    void setSequenceLabel(const QString &text) override;
    void setSequenceNameLabel(const QString &text) override;
    void setOffsetCaption(const QString &text) override;
    void setOffsetLabel(const QString &text) override;
    void setCopyTargetText(const QString &text) override;
    bool shiftEnabled() const override;
    void inform(const QString &title, const QString &text) override;
    void showOffsetReport(const OffsetReport &report) override;

private:
    void connectControls();

    Form1 &form_;
    Form1Controls &ui_;
    CaptionPresenter &captions_;
    std::unique_ptr<ChannelOutput> channelOutput_;
    std::unique_ptr<ChannelControls> channelControls_;
    std::unique_ptr<StepEditing> stepEditing_;
    std::unique_ptr<SequenceNavigation> sequenceNavigation_;
};

} // namespace seq
