#pragma once

// What the configuration dialog does, apart from its widgets: it fills its
// boxes from the configuration when it opens, filters and validates what is
// typed, and on OK or Update stores the boxes into the configuration and
// narrows the channel sliders of the main window to the new limits.

#include "data/Declaration.h"
#include "data/WorkChanges.h"

#include <QString>

#include <optional>

namespace seq {

// The boxes and labels of the dialog.
class ConfigDialogView {
public:
    enum class Box {
        ConstrainsUp,   // TextConstrains_Up: 0..11 maxima, 12..23 their degrees
        ConstrainsDown, // TextConstrains_Down: 0..11 minima, 12..23 their degrees
        Channels,       // TextChannels 0..11: channel labels
        SeqName,        // TextSeqName 0..15: sequence names
        ChannelNum,     // TextChannelNum (index 0): number of channels shown
    };

    virtual ~ConfigDialogView() = default;
    virtual QString text(Box box, int index) const = 0;
    virtual void setText(Box box, int index, const QString &text) = 0;
    // Captions of LabelConstrain(channel) and LabelChannels(channel).
    virtual void setChannelCaptions(int channel, const QString &caption) = 0;
};

// What the dialog needs of the main window.
class ConfigDialogHost {
public:
    virtual ~ConfigDialogHost() = default;
    // The main window, its editing frames and its step list.
    virtual void setEditingEnabled(bool enabled) = 0;
    // Captions of the main window's LabelChannels(channel) and CWSlide1(channel).
    virtual void setChannelCaption(int channel, const QString &caption) = 0;
    virtual int sliderValue(int channel) const = 0;
    // Raises the slider's value-change event, as a move by the user does.
    virtual void setSliderValue(int channel, int value) = 0;
    virtual void setSliderAxisMaximum(int channel, int maximum) = 0;
    virtual void setSliderAxisMinimum(int channel, int minimum) = 0;
    virtual void ConfigRefresh() = 0;
};

class ConfigDialogLogic {
public:
    using Box = ConfigDialogView::Box;

    ConfigDialogLogic(Configuration &config, ConfigDialogView &view, ConfigDialogHost &host,
                      WorkChanges &changes = noWorkChanges());

    // Load and unload of the dialog.
    void load();
    void unload();

    // Key press in TextConstrains_Up (up) or TextConstrains_Down, given the
    // index in the control array; false discards the key.
    bool limitKeyPress(bool up, int index, int key);
    void limitLostFocus(bool up, int index);
    // Key press in TextChannelNum; false discards the key.
    bool channelNumKeyPress(int key);

    void OKButton(); // stores; the dialog then unloads
    void CommandUpdate();
    // What undoing either is called: "Configuration".
    static const QString &configurationChange();
    void CommandResetConfig();
    void CommandResetLabel();

    // The number a limit or channel box holds: digits with an optional
    // leading minus, saturated far outside every range. Nothing for an empty
    // box or one that holds no number ("-", "12-").
    static std::optional<int> boxNumber(const QString &text);
    // "63.5 °" for a limit text of "127", with the user's decimal separator.
    static QString degreeText(const QString &limitText);

private:
    void validateLimit(Box box, int index);
    void validateChannelNum();
    void setDegrees(Box box, int index);
    void store();

    Configuration &config_;
    ConfigDialogView &view_;
    ConfigDialogHost &host_;
    WorkChanges &changes_;
};

} // namespace seq
