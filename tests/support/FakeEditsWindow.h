/*
 * Keeps in memory what the bulk edits write to the main window and the interpolation dialog, and
 * gives it back when they read it. A test sets the public fields as a user would fill in the
 * controls, runs an edit, then looks at the labels, reports and messages left behind. The main
 * window stores texts unparsed; the dialog holds its count within limits.
 */
#pragma once

// In-memory stand-ins for what the bulk edits need of the windows: the main
// window's labels and boxes, and the interpolation dialog's controls.

#include "edits/EditsWindow.h"
#include "support/RecordingSeams.h"

#include <QList>

#include <algorithm>

namespace seq::test {

class FakeEditsWindow : public EditsWindow {
public:
    void setStepLabel(const QString &text) override { stepLabel = text; }
    void setSequenceLabel(const QString &text) override { sequenceLabel = text; }
    void setSequenceNameLabel(const QString &text) override { sequenceNameLabel = text; }
    void setOffsetCaption(const QString &text) override { offsetCaption = text; }
    void setOffsetLabel(const QString &text) override { offsetLabel = text; }
    // Keeps every report in order and shows no warning itself, so a report that is too large adds
    // nothing to the messages.
    void showOffsetReport(const OffsetReport &report) override { reports << report; }
    void inform(const QString &title, const QString &text) override
    {
        messages.inform(title, text);
    }

    QString channelText() const override { return channel; }
    void setChannelText(const QString &text) override { channel = text; }
    QString amountText() const override { return amount; }
    void setAmountText(const QString &text) override { amount = text; }
    // Kept apart from the amount: setting one leaves the other as it was, so a test can see
    // whether the edit updated both.
    void setAmountDegreeText(const QString &text) override { amountDegree = text; }
    QString copyTargetText() const override { return copyTarget; }
    void setCopyTargetText(const QString &text) override { copyTarget = text; }

    void setEditingEnabled(bool enabled) override { editingEnabled = enabled; }
    void openInterpolationDialog() override { ++dialogsOpened; }

    QString stepLabel, sequenceLabel, sequenceNameLabel, offsetCaption, offsetLabel;
    QList<OffsetReport> reports;
    RecordingMessenger messages;
    QString channel = QStringLiteral("0");
    QString amount = QStringLiteral("0");
    QString amountDegree = QStringLiteral("0 \u00B0");
    QString copyTarget = QStringLiteral("0");
    bool editingEnabled = true;
    int dialogsOpened = 0;
};

// Keeps the count within its limits as the numeric edit does.
class FakeInterpolationDialog : public InterpolationDialogView {
public:
    bool previousChosen() const override { return options.previousChosen; }
    bool nextChosen() const override { return options.nextChosen; }
    // Taken over as given, even with both options set or neither; only the two choose methods make
    // them exclude each other.
    void setOptions(const InterpolationOptions &o) override { options = o; }
    InterpolationCurve curve() const override { return chosenCurve; }
    void setCurve(InterpolationCurve c) override { chosenCurve = c; }
    // Needs low to be no greater than high, as std::clamp requires.
    void setCountLimits(int low, int high) override
    {
        minimum = low;
        maximum = high;
        // The limits are stored first, so the present count is pulled into the new range: a count
        // of 50 under limits 1 to 10 becomes 10. Widening them later does not bring 50 back.
        value = std::clamp(value, minimum, maximum);
    }
    int count() const override { return value; }
    // Uses the limits in force at this moment, so a count set before its limits may be cut by the
    // old ones: 120 becomes 99 under the initial range.
    void setCount(int count) override { value = std::clamp(count, minimum, maximum); }
    void close() override { closed = true; }

    // Chooses one option as a click on it does.
    void choosePrevious() { options.previousChosen = true, options.nextChosen = false; }
    void chooseNext() { options.nextChosen = true, options.previousChosen = false; }

    InterpolationOptions options;
    InterpolationCurve chosenCurve = InterpolationCurve::Straight;
    int minimum = 0;
    int maximum = 99;
    int value = 0;
    // Stays true once set; a test that uses the dialog again has to reset it.
    bool closed = false;
};

} // namespace seq::test
