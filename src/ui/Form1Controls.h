#pragma once

// Every control of the main window, named as the program's documentation
// names them (object names such as "CWSlide1_3" follow the same names). The
// window builds them and owns them through Qt's parent chain; its views (the
// adapters in Form1<Subsystem>.cpp) show and read them through this struct.

#include "data/Declaration.h"
#include "ui/InstrumentControls.h"
#include "ui/StepListView.h"
#include "ui/Widgets.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace seq {

struct Form1Controls {
    // ---- The client: every control below sits in it, inside a scroll area --
    QWidget *Client = nullptr;
    QScrollArea *ClientArea = nullptr;

    // ---- Menus -------------------------------------------------------------
    QMenu *MenuFile = nullptr;
    QAction *NewWork = nullptr; // "New": the empty work, untitled
    QAction *Save = nullptr;    // "Save": to the current file, without a dialog
    QAction *SaveBuffer = nullptr;
    QAction *LoadBuffer = nullptr;
    QMenu *MenuRecent = nullptr; // "Open Recent": the buffer files used lately
    QAction *Quit = nullptr;
    QMenu *MenuEdit = nullptr;
    QAction *EditUndo = nullptr;
    QAction *EditRedo = nullptr;
    // The step list's edits, also in its context menu.
    QAction *EditCut = nullptr;
    QAction *EditCopy = nullptr;
    QAction *EditPaste = nullptr;
    QAction *EditDelete = nullptr;
    QAction *EditDuplicate = nullptr;
    QAction *EditMoveUp = nullptr;
    QAction *EditMoveDown = nullptr;
    // "Record" (R, checked while a move is recorded) and "Simplify Steps...".
    QAction *EditRecord = nullptr;
    QAction *EditSimplify = nullptr;
    // In the status line: "Record" as a button, and the red mark shown while
    // a move is recorded.
    QToolButton *StatusRecord = nullptr;
    QLabel *RecordingMark = nullptr;
    QMenu *Conf = nullptr;
    QAction *Configuration = nullptr;
    QAction *SaveConfig = nullptr;
    QAction *LoadConfig = nullptr;
    QMenu *MenuAdvanced = nullptr;
    QAction *FreshProg = nullptr;
    QAction *VerifyAfterProgramming = nullptr; // checked: programming reads back and compares
    QAction *SequenceEmulator = nullptr;
    QAction *Serial = nullptr;
    QAction *Resetting = nullptr;
    QAction *Disconnect = nullptr; // closes the port; the selector can pick again
    QMenu *MenuView = nullptr;
    QAction *ViewTimeline = nullptr; // "Timeline": the sequence timeline window

    // ---- Channel panel -----------------------------------------------------
    QGroupBox *FrameMan = nullptr;
    QPushButton *CommandMoreSeq = nullptr;
    QPushButton *CommandLessSeq = nullptr;
    QLabel *LabelSeq = nullptr;
    QLabel *LabelSequenceName = nullptr;
    QLabel *LabelStep = nullptr;
    std::array<CWSlide *, kChannels> CWSlide1{};
    // The "Text1" boxes: 0..11 the channels' offsets, 12..23 their angles.
    std::array<TextBox *, 2 * kChannels> channelBoxes{};
    TextBox *offsetBox(int channel) const { return channelBoxes[std::size_t(channel)]; }
    TextBox *angleBox(int channel) const { return channelBoxes[std::size_t(channel + kChannels)]; }
    QPushButton *CommandUpdate = nullptr; // "Reset"
    QLabel *LabelStepDuration = nullptr;
    CWNumEdit *CWNumEditTimeStep = nullptr;

    // ---- Buffer editing ----------------------------------------------------
    QGroupBox *FrameBuffEdit = nullptr;
    QPushButton *CommandAdd = nullptr;
    QPushButton *CommandRem = nullptr;
    QPushButton *CommandReplace = nullptr;
    QPushButton *CommandClear = nullptr;
    QPushButton *CommandCopy = nullptr;
    TextBox *TextCopySequence = nullptr;
    QPushButton *CommandClearAll = nullptr;
    QPushButton *CommandInterpolate = nullptr;
    QPushButton *CommandInvert = nullptr;
    QPushButton *previousStepButton = nullptr; // "CommandDwn", "<---"
    QPushButton *nextStepButton = nullptr;     // "CommandUp", "--->"

    // ---- PC sequence emulator ----------------------------------------------
    QGroupBox *FramePCEmu = nullptr;
    CWButton *CWButtonEmuPC = nullptr;
    QPushButton *CommandContinue = nullptr;
    QPushButton *CommandRepeat = nullptr;
    QPushButton *CommandBrk = nullptr;
    QPushButton *CommandResBrk = nullptr;

    // ---- Multi-step modification -------------------------------------------
    QGroupBox *FrameAddChannel = nullptr;
    TextBox *TextChannelToUpdate = nullptr;
    TextBox *TextAddAngle = nullptr;
    TextBox *TextAddAngleDegree = nullptr;
    QPushButton *CommandUpdateAdd = nullptr;

    // ---- Flash programming -------------------------------------------------
    QGroupBox *FrameFlash = nullptr;
    QPushButton *CommandFlash = nullptr; // "Program  Seq."
    QPushButton *CommandRead = nullptr;  // "Read Seq."
    QPushButton *abortButton = nullptr;  // "Command1", "Abort"
    QPushButton *CommandErase = nullptr; // "Erease"
    CWProgressBar *ProgressBarFlash = nullptr;

    // ---- Serial debug and flash information ----------------------------------
    QGroupBox *FrameSer = nullptr;
    TextBox *Echo = nullptr;
    QPushButton *CommandInBuff = nullptr;
    QGroupBox *FrameInfo = nullptr;
    QLabel *LabelFlashData = nullptr;
    QLabel *LabelByte = nullptr;
    QLabel *CommandOffset = nullptr; // the label "OffSet Seq. n"
    QLabel *LabelOffset = nullptr;

    // ---- Outside the panels ------------------------------------------------
    QLabel *Label2 = nullptr; // "Serial Comm Port:"
    QComboBox *ComboPort = nullptr;
    CWButton *CWButtonMainOnOff = nullptr;
    StepListView *ListSequence = nullptr;
    std::array<QLabel *, kChannels> LabelChannels{};
    QLabel *LabelTime = nullptr;
    QCheckBox *CheckShift = nullptr;
    QPushButton *CommandStart = nullptr; // "ON", never shown
    QPushButton *CommandStop = nullptr;  // "OFF", never shown
};

} // namespace seq
