#pragma once

// The main window. It builds every control of the editor (Form1Controls),
// then the session's parts, then one presenter per feature (the channel
// panel, the step list, the flash and emulator panels, the file menu, the
// timeline, the audio track, recording, ...), each of which wires its
// controls to the logic it makes or is given. What a presenter needs of
// another it gets in its constructor, so the order they are made in is the
// order their arguments allow (Form1Presenters.cpp).
//
// Everything but the seams and the window's shared procedures is private.
// Tests reach controls by object name, or through test::Form1Access
// (tests/support/ui/Form1Access.h).

#include "data/Declaration.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "ui/Form1Controls.h"

#include <QMainWindow>

class QSettings;

#include <functional>
#include <memory>

namespace seq {

class AudioPresenter;
class BulkEditsPresenter;
class CaptionPresenter;
class ChannelPanelPresenter;
class EditHistory;
class EmulatorPanelPresenter;
class FileMenuPresenter;
class FilesView;
class FlashPanelPresenter;
class FlashView;
class HiTimer;
class LinkPresenter;
class LinkWindowView;
class MsComm;
class RecordingPresenter;
class SettingsFile;
class StepListModel;
class StepListPresenter;
class TimelinePresenter;
class UnsavedWorkPresenter;
class WorkSession;
class WorkView;
struct OffsetReport;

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

    // ---- Unsaved work ---------------------------------------------------------
    // Keeps the file dialogs' last folder and files in `settings` (nullptr:
    // for the window's life only, as by default).
    void rememberFileLocations(QSettings *settings);
    // The program's settings, for every part of the window: the file
    // dialogs' places and the timeline's. When the file could not be read
    // (see SettingsFile) the user is told so once, from the event loop.
    // Given before the timeline window or a dialog is first opened, by a file
    // that outlives the window (main() does both); should the file go first,
    // the window's own defaults are used again, never settings that are gone.
    void useSettings(SettingsFile &file);
    // The settings every part of the window keeps its preferences in: the
    // file's once useSettings gave them, else QSettings' default of the
    // application.
    QSettings &settings() { return *settings_; }
    // Keeps a recovery copy of unsaved work in `folder`, after offering to
    // restore a copy that an instance no longer running left there.
    void keepRecoveryCopies(const QString &folder);
    // Loads a buffer file (.dat) as "Load Buffer" does, or a configuration
    // file (.cfg) as "Load Configuration" does, without the file dialog.
    // Unsaved work (restored from a recovery copy) is not given up unasked:
    // the unsaved-work question comes first, and Cancel keeps the work. The
    // result shows in the status line; a failure in a box.
    void openFile(const QString &path);

    // ---- Preferences ----------------------------------------------------------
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

    // The controls (Form1.cpp, Form1Tooltips.cpp).
    void buildMenus();
    void buildChannelPanel();
    void buildBufferEditing();
    void buildEmulatorPanel();
    void buildAddChannelPanel();
    void buildFlashPanel();
    void buildDebugPanels();
    void buildOutside();
    void setAccessibleNames();
    void setToolTips();
    // The session and the presenters over it (Form1Presenters.cpp).
    void buildSession();
    void buildPresenters();
    void startUp();
    // "Quit": once the question about unsaved work is answered so, a waiting
    // transfer is abandoned quietly, the board leaves PC control and the
    // program ends; otherwise nothing has changed.
    void quit();

    Declaration &decl_;
    Form1Controls ui_;
    Messenger *messenger_;
    FileDialog *fileDialog_;
    std::unique_ptr<Messenger> defaultMessenger_;
    std::unique_ptr<FileDialog> defaultFileDialog_;
    QSettings *settings_;
    std::unique_ptr<QSettings> defaultSettings_;
    std::function<void()> endProgram; // how "Quit" ends the program
    // The emulator's timer "HiTimer1", which the flash transfers also stop.
    HiTimer *emulatorTimer = nullptr;
    MsComm *port_ = nullptr; // the session's, once it is made
    // The captions of where the work stands, which every part below writes.
    std::unique_ptr<CaptionPresenter> captions_;

    // The sound and its commands outlive the session, whose undo stack
    // holds those commands.
    std::unique_ptr<AudioPresenter> audio_;
    // What the session's parts show and tell through; they outlive it.
    std::unique_ptr<WorkView> historyView_;
    std::unique_ptr<LinkWindowView> linkView_;
    std::unique_ptr<FlashView> flashView_;
    std::unique_ptr<FilesView> filesView_;
    // The working parts, built once.
    std::unique_ptr<WorkSession> session_;
    // The presenters, in the order they are made (and the reverse of the
    // order they go in).
    std::unique_ptr<LinkPresenter> link_;
    std::unique_ptr<ChannelPanelPresenter> channels_;
    std::unique_ptr<StepListPresenter> stepList_;
    std::unique_ptr<FlashPanelPresenter> flash_;
    std::unique_ptr<BulkEditsPresenter> edits_;
    std::unique_ptr<EmulatorPanelPresenter> emulator_;
    std::unique_ptr<TimelinePresenter> timeline_;
    std::unique_ptr<RecordingPresenter> recording_;
    std::unique_ptr<FileMenuPresenter> fileMenu_;
    std::unique_ptr<UnsavedWorkPresenter> unsaved_;
};

// "Servo Sequencer 1.0.0"
QString windowTitleText();
// "walk.dat[*] - Servo Sequencer 1.0.0", "Untitled[*] - Servo Sequencer 1.0.0"
QString windowTitleText(const QString &filePath);

} // namespace seq
