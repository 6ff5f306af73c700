#pragma once

// The channel panel, the step labels and the copy target of the main window
// as the channel, step-editing and navigation controllers see them.
//
// It is a QObject so that it can be the context of the window's connections
// to those controllers: the window drops it, and with it every connection,
// before its widgets go away.

#include "controllers/ChannelPanelView.h"

#include <QObject>

namespace seq {

class Form1;
struct Form1Controls;

class Form1ChannelsView : public QObject, public ChannelPanelView {
    Q_OBJECT
public:
    Form1ChannelsView(Form1 &form, Form1Controls &controls);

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
    Form1 &form_;
    Form1Controls &ui_;
};

} // namespace seq
