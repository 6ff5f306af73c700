#pragma once

// The main window. It builds every control of the editor (Form1Controls),
// shows what the program's logic asks it to show, and forwards each control
// event to the subsystem that handles it. Each subsystem is connected in its
// own Form1<Subsystem>.cpp (setupLink, setupChannels, ...): there its logic
// objects are created over the parts of the state they work on, a view
// adapts the controls to the subsystem's view interface, and every control
// event is connected to one handler.
//
// Everything but the seams and the window's shared procedures is private.
// Tests reach controls by object name, or through test::Form1Access
// (tests/support/ui/Form1Access.h).

#include "audio/AudioTrack.h"
#include "controllers/AudioTrackController.h"
#include "controllers/ChannelControls.h"
#include "controllers/ChannelPanelView.h"
#include "controllers/SequenceNavigation.h"
#include "controllers/StepEditing.h"
#include "controllers/StepRangeEditing.h"
#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "data/Declaration.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/AngleOffset.h"
#include "edits/Interpolation.h"
#include "edits/InvertCopy.h"
#include "emulation/HiTimer.h"
#include "emulation/PcEmulator.h"
#include "emulation/SequenceEmulation.h"
#include "files/FileCommands.h"
#include "files/FilesView.h"
#include "flash/FlashOperations.h"
#include "flash/FlashView.h"
#include "history/EditHistory.h"
#include "history/RecoveryKeeper.h"
#include "link/Link.h"
#include "link/LinkView.h"
#include "link/MsComm.h"
#include "link/PcControl.h"
#include "link/ReceiveHandler.h"
#include "recording/LiveRecording.h"
#include "recording/RecordEditing.h"
#include "recording/StepSimplifying.h"
#include "seams/Clipboard.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "session/WorkSession.h"
#include "ui/DialogConfig.h"
#include "ui/DialogTestSequence.h"
#include "ui/Form1Controls.h"
#include "ui/TimelineWindow.h"
#include "ui/Widgets.h"

#include <QMainWindow>
#include <QPointer>

class QSettings;

#include <functional>
#include <memory>

namespace seq {

class SettingsFile;

namespace test {
struct Form1Access;
}

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(Declaration &declaration, QWidget *parent = nullptr);
    ~Form1() override;

    // ---- Seams -------------------------------------------------------------
    void setMessenger(Messenger *messenger); // nullptr restores the message box
    void setFileDialog(FileDialog *dialog);  // nullptr restores the real dialog (CommonDialog1)
    void setEndProgram(std::function<void()> end); // how "Quit" ends: QCoreApplication::exit(0)

    // ---- Unsaved work (Form1Unsaved.cpp) -------------------------------------
    // Keeps the file dialogs' last folder and files in `settings` (nullptr:
    // for the window's life only, as by default).
    void rememberFileLocations(QSettings *settings);
    // The program's settings, for every part of the window: the file
    // dialogs' places and the timeline's. When the file could not be read
    // (see SettingsFile) the user is told so once, from the event loop.
    void useSettings(SettingsFile &file);
    // Keeps a recovery copy of unsaved work in `folder`, after offering to
    // restore a copy that an instance no longer running left there.
    void keepRecoveryCopies(const QString &folder);
    // Loads a buffer file (.dat) as "Load Buffer" does, or a configuration
    // file (.cfg) as "Load Configuration" does, without the file dialog.
    // Unsaved work (restored from a recovery copy) is not given up unasked:
    // the unsaved-work question comes first, and Cancel keeps the work. The
    // result shows in the status line; a failure in a box.
    void openFile(const QString &path);

    // ---- Preferences (Form1Flash.cpp) ----------------------------------------
    // Keeps "Verify After Programming" in `settings` and takes it from there
    // (nullptr: for the window's life only, off at start, as by default).
    void rememberFlashPreferences(QSettings *settings);

    // ---- Shared procedures of the window -----------------------------------
    // A message box through the installed messenger.
    void inform(const QString &title, const QString &text) { messenger_->inform(title, text); }
    Answer ask(const QString &title, const QString &text, const QList<Answer> &buttons,
               Answer escape)
    {
        return messenger_->ask(title, text, buttons, escape);
    }
    // Pushes the configuration into the window (labels, shown channels, name).
    void ConfigRefresh();
    // Shows what OffsetCalc computed: the byte count, and the size warning.
    void showOffsetReport(const OffsetReport &report);
    // Enables or disables the window, its editing frames and the step list,
    // as the dialogs do while they are open.
    void setEditingEnabled(bool enabled);

Q_SIGNALS:
    // The window is closing (close box or end of the program).
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend struct test::Form1Access;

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
    // The views the session's parts talk to, made before the session (in
    // Form1History, Form1Link, Form1Flash and Form1Files), then the session.
    void makeHistoryView();
    void makeLinkView();
    void makeFlashView();
    void makeFilesView();
    void buildSession();
    void setupHistory();
    void setupLink();
    void setupChannels();
    void setupListEditing(); // after setupChannels
    void setupFlash();
    void setupEmulation();
    void setupEdits();
    void setupFiles();
    void setupTimeline();
    void openTimeline(); // the "Timeline" menu item: creates the window on first use
    void makeTimeline(); // the window and its logic, once, without showing it
    // "Record" and "Simplify Steps..." of the Edit menu (Form1Takes.cpp),
    // after setupTimeline.
    void setupTakes();
    // Switches the timeline's Record as the editor's "Record" (R) asks.
    void switchRecording(bool on);
    // Shows in the editor whether a move is being recorded.
    void showRecording(bool on);
    void openSimplifyDialog();
    void setupUnsaved();
    void setupHelp(); // Form1Help.cpp: the "Help" menu and its windows
    // "New", "Save", "Open Recent" and files dropped on the window
    // (Form1FileMenu.cpp); after setupUnsaved.
    void setupFileMenu();
    void setupDisconnect(); // Form1Disconnect.cpp, after setupLink
    void setupAudio();      // Form1Audio.cpp: "Load Audio..." and "Remove Audio", the audio track
    void loadAudio();

    // Asks whether to save unsaved work before the program ends; true when
    // it may end (nothing unsaved, saved, or discarded).
    bool mayEnd();
    // "Quit": once the question about unsaved work is answered so, a waiting
    // transfer is abandoned quietly, the board leaves PC control and the
    // program ends; otherwise nothing has changed.
    void quit();
    void showFileInTitle(const QString &path);
    void restoreRecoveryCopies(const QString &folder);

    // The session's file commands, routed through the seams installed now
    // or through the given ones, for the command about to run.
    FileCommands &fileCommands();
    FileCommands &fileCommands(Messenger &messenger, FileDialog &dialog);
    StepListModel &steps() { return session_->steps(); }

    // ---- File menu (Form1FileMenu.cpp) ---------------------------------------
    // Asks whether to save unsaved work before other work replaces it; true
    // when it may be replaced (nothing unsaved, saved, or discarded).
    // `question` asks it in other words than the usual ones.
    bool mayReplaceWork(const QString &question = QString());
    void newWork();
    void saveWork();
    void openRecentFile(const QString &path);
    void fillRecentMenu();
    // Loads `path` as Load Buffer does (`configuration`: as Load
    // Configuration does) without the dialog, the result in the status line.
    void loadGivenFile(const QString &path, bool configuration,
                       const QString &unsavedQuestion = QString());
    void openDroppedFile(const QString &path);
    void openDialogConfig(); // the "Configuration Window" menu item

    Declaration &decl_;
    Form1Controls ui_;
    Messenger *messenger_;
    FileDialog *fileDialog_;
    std::unique_ptr<Messenger> defaultMessenger_;
    std::unique_ptr<FileDialog> defaultFileDialog_;

    // ---- Subsystems (created by the setup functions) -----------------------
    // --- audio ---
    // The sound that goes with the work, its commands (on the history's undo
    // stack) and the show file beside the buffer file.
    std::unique_ptr<audio::AudioTrack> audioTrack;
    std::unique_ptr<Messenger> audioMessenger; // the installed messenger, whichever it is
    std::unique_ptr<AudioTrackController> audioTrackController;
    // --- the session's views ---
    // What the session's parts show and tell through; they outlive it.
    std::unique_ptr<WorkView> historyView;
    std::unique_ptr<LinkView> linkView;     // Echo, progress bar and messages for the link
    Messenger *linkMessenger = nullptr;     // the link view, as the port's guards tell
    PcControlView *pcControlView = nullptr; // the link view, as PC control shows
    std::unique_ptr<FlashView> flashView;
    std::unique_ptr<FilesView> filesView;
    // --- the session ---
    // The working parts, built once (WorkSession); the names below are
    // the window's handles on them.
    std::unique_ptr<WorkSession> session_;
    EditHistory *history = nullptr; // undo and redo of every change ("Edit" menu)
    // --- unsaved work ---
    // The dialogs' last folder and files; the undo index at which the user
    // agreed to end without saving. (The recovery copy belongs to the
    // history.)
    std::unique_ptr<FileLocations> fileLocations;
    int endAgreedAt = -1;
    // --- file menu ---
    // The files the work is in; what takes files dropped on the window.
    CurrentFiles currentFiles;
    std::unique_ptr<QObject> dropTarget;
    // --- link ---
    MsComm *MSComm1 = nullptr; // the serial port
    Link *link = nullptr;      // port guards and senders
    ReceiveHandler *receiveHandler = nullptr;
    std::unique_ptr<PcControl> pcControl; // CommandStart/CommandStop, Reset, Quit, close
    std::function<void()> endProgram;
    // --- channels ---
    // Sliders and boxes, ShowStep/SendStep; step editing ("Add" .. "Reset");
    // "+"/"-" and the list gestures.
    std::unique_ptr<ChannelPanelView> channelPanelView;
    std::unique_ptr<ChannelOutput> channelOutput;
    std::unique_ptr<ChannelControls> channelControls;
    std::unique_ptr<StepEditing> stepEditing;
    std::unique_ptr<SequenceNavigation> sequenceNavigation;
    // --- list editing ---
    // The step list's clipboard, Delete, Duplicate and moves ("Edit" menu
    // and the list's context menu) and its keys.
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<StepRangeEditing> stepRangeEditing;
    std::unique_ptr<QObject> listEditingContext; // goes before what it connects to
    // --- flash ---
    // Program, read back, erase and abort.
    FlashOperations *flashOperations = nullptr;
    QSettings *flashSettings = nullptr; // where "Verify After Programming" is kept
    // --- emulation ---
    // The PC sequence emulator (FramePCEmu, its timer "HiTimer1") and the
    // board's sequence player (menu "Sequences Emulator", DialogTestSequence,
    // which is set while the dialog is open).
    HiTimer *emulatorTimer = nullptr;
    std::unique_ptr<QObject> emulationView;
    std::unique_ptr<PcEmulator> pcEmulator;
    std::unique_ptr<SequenceEmulation> sequenceEmulation;
    QPointer<DialogTestSequence> dialogTestSequence;
    // --- edits ---
    // Interpolation (with its dialog), the multi-step angle offset, invert
    // and copy; their view owns the interpolation dialog while it is open.
    std::unique_ptr<Interpolation> interpolation;
    std::unique_ptr<AngleOffset> angleOffset;
    std::unique_ptr<InvertCopy> invertCopy;
    // A move recorded in the timeline window ("Record") made into steps.
    std::unique_ptr<RecordEditing> recordEditing;
    std::unique_ptr<LiveRecording> liveRecording;
    // "Simplify Steps...": the selected steps made fewer, and its dialog
    // while it is open.
    std::unique_ptr<StepSimplifying> stepSimplifying;
    QPointer<QDialog> dialogSimplify;
    std::unique_ptr<QObject> editsView; // goes before the controllers it connects to
    // --- files ---
    // The four file commands and the configuration dialog.
    std::unique_ptr<ConfigDialogHost> configDialogHost;
    // The configuration dialog from its load until it is opened again (or the
    // window closes); it is loaded while dialogConfig->isLoaded().
    std::unique_ptr<DialogConfig> dialogConfig;
    // --- timeline ---
    // The sequence timeline window ("View" / "Timeline") and its logic, from
    // the first opening on.
    std::unique_ptr<TimelineController> timelineController;
    std::unique_ptr<TimelinePlayer> timelinePlayer; // "Play" of the timeline
    std::unique_ptr<TimelineWindow> timelineWindow;
};

// "Servo Sequencer 1.0.0"
QString windowTitleText();
// "walk.dat[*] - Servo Sequencer 1.0.0", "Untitled[*] - Servo Sequencer 1.0.0"
QString windowTitleText(const QString &filePath);

} // namespace seq
