#pragma once

// The configuration dialog: limits, labels, number of channels and sequence
// names. It builds its widgets and forwards each event to
// ConfigDialogLogic. It is shown without modality; while it is open the main
// window is disabled, so the dialog has no parent widget (a child window would
// be disabled with its parent) and stays on top of the main window as its
// transient window.

#include "controllers/ConfigDialogLogic.h"
#include "ui/Widgets.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace seq {

class DialogConfig : public QDialog, public ConfigDialogView {
    Q_OBJECT
public:
    // Loads the dialog: fills it from the configuration and disables the
    // main window through `host`. `over` is the window it stays on top of.
    DialogConfig(Configuration &config, ConfigDialogHost &host, WorkChanges &changes,
                 QWidget *over);
    ~DialogConfig() override;

    // ConfigDialogView
    QString text(Box box, int index) const override;
    void setText(Box box, int index, const QString &text) override;
    void setChannelCaptions(int channel, const QString &caption) override;

    // Unloads the dialog (enables the main window again) and hides it; runs
    // for OK, Cancel, Escape and the close box alike.
    void done(int result) override;
    bool isLoaded() const { return loaded_; }

    QGroupBox *FrameConstrain;
    QLabel *LabelMax;
    QLabel *LabelMin;
    std::array<QLabel *, kChannels> LabelConstrain{};
    std::array<TextBox *, 2 * kChannels> TextConstrains_Up{};   // 12..23: degrees
    std::array<TextBox *, 2 * kChannels> TextConstrains_Down{}; // 12..23: degrees
    QPushButton *CommandResetConfig;
    QGroupBox *FrameLabels;
    std::array<QLabel *, kChannels + kSequences> LabelChannels{}; // 12..27: "Seq n°0".."Seq n°15"
    std::array<TextBox *, kChannels> TextChannels{};
    QPushButton *CommandResetLabel;
    QGroupBox *FrameSequenceName;
    std::array<TextBox *, kSequences> TextSeqName{};
    QLabel *Label1;
    TextBox *TextChannelNum;
    QPushButton *OKButton;
    QPushButton *CommandUpdate;
    QPushButton *CancelButton;

private:
    void buildConstrains();
    void buildLabels();
    void buildSequenceNames();
    void buildButtons();
    void connectEvents();
    TextBox *box(Box box, int index) const;

    ConfigDialogLogic logic_;
    bool loaded_ = false;
};

} // namespace seq
