#pragma once

// The main window. It builds every control of the editor, shows what the
// program's logic asks it to show, and forwards each control event to the
// subsystem that handles it. Each subsystem is connected in its own
// Form1<Subsystem>.cpp (setupLink, setupChannels, ...).
//
// Controls are public members named as the program's documentation names
// them, so the subsystems' window adapters and the tests reach them directly.

#include "data/Declaration.h"
#include "data/SequenceData.h"
#include "emulation/HiTimer.h"
#include "emulation/PcEmulator.h"
#include "emulation/SequenceEmulation.h"
#include "files/FileCommands.h"
#include "files/FilesView.h"
#include "flash/FlashOperations.h"
#include "flash/FlashView.h"
#include "link/Link.h"
#include "link/LinkView.h"
#include "link/MsComm.h"
#include "link/PcControl.h"
#include "link/ReceiveHandler.h"
#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "ui/DialogConfig.h"
#include "ui/DialogTestSequence.h"
#include "ui/InstrumentControls.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "controllers/SequenceNavigation.h"
#include "controllers/StepEditing.h"
#include "ui/Widgets.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace seq {

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(Declaration &declaration, QWidget *parent = nullptr);
    ~Form1() override;

    Declaration &decl;

    // ---- Seams -------------------------------------------------------------
    Messenger &messenger() { return *messenger_; }
    void setMessenger(Messenger *messenger);          // nullptr restores the message box
    FileDialog &fileDialog() { return *fileDialog_; } // CommonDialog1
    void setFileDialog(FileDialog *dialog);           // nullptr restores the real dialog
    void inform(const QString &title, const QString &text) { messenger_->inform(title, text); }

    StepList &stepList() { return stepList_; }

    // ---- Shared procedures of the window -----------------------------------
    // Pushes the configuration into the window (labels, shown channels, name).
    void ConfigRefresh();
    // Shows what OffsetCalc computed: the byte count, and the size warning.
    void showOffsetReport(const OffsetReport &report);
    // Enables or disables the window, its editing frames and the step list,
    // as the dialogs do while they are open.
    void setEditingEnabled(bool enabled);

    // ---- Menus -------------------------------------------------------------
    QMenu *MenuFile;
    QAction *SaveBuffer;
    QAction *LoadBuffer;
    QAction *Quit;
    QMenu *Conf;
    QAction *Configuration;
    QAction *SaveConfig;
    QAction *LoadConfig;
    QMenu *MenuAdvanced;
    QAction *FreshProg;
    QAction *SequenceEmulator;
    QAction *Serial;
    QAction *Resetting;

    // ---- Channel panel -----------------------------------------------------
    QGroupBox *FrameMan;
    QPushButton *CommandMoreSeq;
    QPushButton *CommandLessSeq;
    QLabel *LabelSeq;
    QLabel *LabelSequenceName;
    QLabel *LabelStep;
    std::array<CWSlide *, kChannels> CWSlide1{};
    std::array<TextBox *, 2 * kChannels> Text1{}; // 0..11 offsets, 12..23 angles
    QPushButton *CommandUpdate;                   // "Reset"
    QLabel *LabelStepDuration;
    CWNumEdit *CWNumEditTimeStep;

    // ---- Buffer editing ----------------------------------------------------
    QGroupBox *FrameBuffEdit;
    QPushButton *CommandAdd;
    QPushButton *CommandRem;
    QPushButton *CommandReplace;
    QPushButton *CommandClear;
    QPushButton *CommandCopy;
    TextBox *TextCopySequence;
    QPushButton *CommandClearAll;
    QPushButton *CommandInterpolate;
    QPushButton *CommandInvert;
    QPushButton *CommandDwn; // "<---"
    QPushButton *CommandUp;  // "--->"

    // ---- PC sequence emulator ----------------------------------------------
    QGroupBox *FramePCEmu;
    CWButton *CWButtonEmuPC;
    QPushButton *CommandContinue;
    QPushButton *CommandRepeat;
    QPushButton *CommandBrk;
    QPushButton *CommandResBrk;

    // ---- Multi-step modification -------------------------------------------
    QGroupBox *FrameAddChannel;
    TextBox *TextChannelToUpdate;
    TextBox *TextAddAngle;
    TextBox *TextAddAngleDegree;
    QPushButton *CommandUpdateAdd;

    // ---- Flash programming -------------------------------------------------
    QGroupBox *FrameFlash;
    QPushButton *CommandFlash; // "Program  Seq."
    QPushButton *CommandRead;  // "Read Seq."
    QPushButton *Command1;     // "Abort"
    QPushButton *CommandErase; // "Erease"
    CWProgressBar *ProgressBarFlash;

    // ---- Serial debug and flash information ----------------------------------
    QGroupBox *FrameSer;
    TextBox *Echo;
    QPushButton *CommandInBuff;
    QGroupBox *FrameInfo;
    QLabel *LabelFlashData;
    QLabel *LabelByte;
    QLabel *CommandOffset; // the label "OffSet Seq. n"
    QLabel *LabelOffset;

    // ---- Outside the panels ------------------------------------------------
    QLabel *Label2; // "Serial Comm Port:"
    QComboBox *ComboPort;
    CWButton *CWButtonMainOnOff;
    StepListWidget *ListSequence;
    std::array<QLabel *, kChannels> LabelChannels{};
    QLabel *LabelTime;
    QCheckBox *CheckShift;
    QPushButton *CommandStart; // "ON", never shown
    QPushButton *CommandStop;  // "OFF", never shown

    // ---- Subsystems (created by the setup functions, owned by the window) ---
    // --- link ---
    std::unique_ptr<MsComm> MSComm1;    // the serial port
    std::unique_ptr<LinkView> linkView; // Echo, progress bar and messages for the link
    std::unique_ptr<Link> link;         // port guards and senders
    std::unique_ptr<ReceiveHandler> receiveHandler;
    std::unique_ptr<PcControl> pcControl; // CommandStart/CommandStop, Reset, Quit, close
    // How "Quit" ends the program: QCoreApplication::exit(0) unless replaced.
    std::function<void()> endProgram;
    // --- channels ---
    // Sliders and boxes, ShowStep/SendStep; step editing ("Add" .. "Reset");
    // "+"/"-" and the list gestures. Set up in Form1Channels.cpp.
    std::unique_ptr<ChannelPanelView> channelPanelView;
    std::unique_ptr<ChannelOutput> channelOutput;
    std::unique_ptr<ChannelControls> channelControls;
    std::unique_ptr<StepEditing> stepEditing;
    std::unique_ptr<SequenceNavigation> sequenceNavigation;
    // --- flash ---
    // Program, read back, erase and abort; set up in Form1Flash.cpp.
    std::unique_ptr<FlashView> flashView;
    std::unique_ptr<FlashOperations> flashOperations;
    // --- emulation ---
    // The PC sequence emulator (FramePCEmu, its timer HiTimer1) and the
    // board's sequence player (menu "Sequences Emulator", DialogTestSequence,
    // which is set while the dialog is open). Set up in Form1Emulation.cpp.
    HiTimer *HiTimer1 = nullptr;
    std::unique_ptr<QObject> emulationView;
    std::unique_ptr<PcEmulator> pcEmulator;
    std::unique_ptr<SequenceEmulation> sequenceEmulation;
    QPointer<DialogTestSequence> dialogTestSequence;
    // --- edits ---
    // --- files ---
    // The four file commands and the configuration dialog; set up in
    // Form1Files.cpp.
    std::unique_ptr<FilesView> filesView;
    std::unique_ptr<ConfigDialogHost> configDialogHost;
    // The configuration dialog from its load until it is opened again (or the
    // window closes); it is loaded while dialogConfig->isLoaded().
    std::unique_ptr<DialogConfig> dialogConfig;
    FileCommands fileCommands(); // over the seams installed now
    void openDialogConfig();     // the "Configuration Window" menu item

Q_SIGNALS:
    // The window is closing (close box or end of the program).
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildChannelPanel();
    void buildBufferEditing();
    void buildEmulatorPanel();
    void buildAddChannelPanel();
    void buildFlashPanel();
    void buildDebugPanels();
    void buildOutside();
    void setAccessibleNames();
    void setToolTips(); // Form1Tooltips.cpp
    void startUp();

    // One per subsystem, each in its own source file.
    void setupLink();
    void setupChannels();
    void setupFlash();
    void setupEmulation();
    void setupEdits();
    void setupFiles();

    ListWidgetStepList stepList_;
    Messenger *messenger_;
    FileDialog *fileDialog_;
    std::unique_ptr<Messenger> defaultMessenger_;
    std::unique_ptr<FileDialog> defaultFileDialog_;
};

// "Servo Sequencer 1.0.0"
QString windowTitleText();

} // namespace seq
