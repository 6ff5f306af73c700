#pragma once

// What the bulk edits need of the windows: the main window's labels and
// boxes, its messages and its enabling, and the controls of the
// interpolation dialog. The main window and the dialog adapt their widgets to
// these interfaces; tests use in-memory versions.

#include "data/SequenceData.h"

#include <QString>

namespace seq {

class EditsWindow {
public:
    virtual ~EditsWindow() = default;

    // Labels of the channel panel and of the flash information.
    virtual void setStepLabel(const QString &text) = 0;         // LabelStep
    virtual void setSequenceLabel(const QString &text) = 0;     // LabelSeq
    virtual void setSequenceNameLabel(const QString &text) = 0; // LabelSequenceName
    virtual void setOffsetCaption(const QString &text) = 0;     // CommandOffset
    virtual void setOffsetLabel(const QString &text) = 0;       // LabelOffset
    // LabelByte and, when the image is too large, the size warning.
    virtual void showOffsetReport(const OffsetReport &report) = 0;
    // A message box with the information icon.
    virtual void inform(const QString &title, const QString &text) = 0;

    // The boxes of the multi-step modification and of the copy target.
    virtual QString channelText() const = 0; // TextChannelToUpdate
    virtual void setChannelText(const QString &text) = 0;
    virtual QString amountText() const = 0; // TextAddAngle
    virtual void setAmountText(const QString &text) = 0;
    virtual void setAmountDegreeText(const QString &text) = 0; // TextAddAngleDegree
    virtual QString copyTargetText() const = 0;                // TextCopySequence
    virtual void setCopyTargetText(const QString &text) = 0;

    // Enables or disables the window, its editing frames and the step list.
    virtual void setEditingEnabled(bool enabled) = 0;
    // Shows the interpolation dialog; its load calls Interpolation::dialogLoaded.
    virtual void openInterpolationDialog() = 0;
};

// The two options are exclusive, but both may be unset.
struct InterpolationOptions {
    bool previousChosen = false;
    bool previousEnabled = true;
    bool nextChosen = false;
    bool nextEnabled = true;
    bool operator==(const InterpolationOptions &) const = default;
};

// How the new steps move from the first row of the pair to the second.
enum class InterpolationCurve {
    Straight,     // "Straight": equal parts
    EaseInAndOut, // "Ease in and out": slow at both ends, fastest in the middle
};

class InterpolationDialogView {
public:
    virtual ~InterpolationDialogView() = default;

    virtual bool previousChosen() const = 0; // "Interpolation With Previous Step"
    virtual bool nextChosen() const = 0;     // "Interpolation With Next Step"
    virtual void setOptions(const InterpolationOptions &options) = 0;

    virtual InterpolationCurve curve() const = 0; // "Straight" / "Ease in and out"
    virtual void setCurve(InterpolationCurve curve) = 0;

    // The count control keeps its value within its limits.
    virtual void setCountLimits(int minimum, int maximum) = 0;
    virtual int count() const = 0;
    virtual void setCount(int count) = 0;

    // Closes the dialog; its unload calls Interpolation::dialogUnloaded.
    virtual void close() = 0;
};

} // namespace seq
