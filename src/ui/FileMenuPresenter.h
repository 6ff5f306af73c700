#pragma once

// The "File" and "Configurations" menus of the main window: the four file
// commands ("Save Buffer", "Load Buffer", "Save Configuration", "Load
// Configuration") and the configuration dialog; "New", "Save", "Open
// Recent" and the files dropped on the window, whose results show in the
// status line (what goes wrong is told in a box with the warning icon). A
// command that replaces the work asks about unsaved work first.

#include "controllers/ConfigDialogLogic.h"
#include "files/FileCommands.h"
#include "files/FilesView.h"

#include <QObject>

#include <memory>

class QSettings;

namespace seq {

class AudioTrackController;
class CaptionPresenter;
class DialogConfig;
class EditHistory;
class FileDialog;
class Form1;
class Messenger;
class StepEditing;
class WorkSession;
struct Declaration;
struct Form1Controls;

// The window as the file commands see it, made before the session.
std::unique_ptr<FilesView> makeFilesView(Form1 &window, CaptionPresenter &captions);

class FileMenuPresenter {
public:
    // "Open Recent" follows "Load Buffer"; the dialog and the messages go
    // through the seams installed when they are used.
    FileMenuPresenter(Form1 &window, Form1Controls &controls, Declaration &declaration,
                      WorkSession &session, EditHistory &history, StepEditing &stepEditing,
                      AudioTrackController &audio, FileDialog *&dialog, Messenger *&messenger);
    ~FileMenuPresenter();

    // The session's file commands, routed through the seams installed now
    // or through the given ones, for the command about to run.
    FileCommands &fileCommands();
    FileCommands &fileCommands(Messenger &messenger, FileDialog &dialog);

    // Asks whether to save unsaved work before other work replaces it; true
    // when it may be replaced (nothing unsaved, saved, or discarded).
    // `question` asks it in other words than the usual ones.
    bool mayReplaceWork(const QString &question = QString());
    // Loads `path` as Load Buffer does (`configuration`: as Load
    // Configuration does) without the dialog, the result in the status line.
    void loadGivenFile(const QString &path, bool configuration,
                       const QString &unsavedQuestion = QString());
    // Keeps the dialogs' last folder and files in `settings` (nullptr: for
    // the window's life only).
    void rememberLocations(QSettings *settings);

    // The configuration dialog from its load until it is opened again (or
    // the window closes); it is loaded while isLoaded().
    DialogConfig *dialogConfig() const { return dialogConfig_.get(); }

private:
    void newWork();
    void saveWork();
    void openRecentFile(const QString &path);
    void fillRecentMenu();
    void openDroppedFile(const QString &path);
    void openDialogConfig(); // the "Configuration Window" menu item

    Form1 &form_;
    Form1Controls &ui_;
    Declaration &decl_;
    WorkSession &session_;
    EditHistory &history_;
    StepEditing &stepEditing_;
    AudioTrackController &audio_;
    FileDialog *&fileDialog_;
    Messenger *&messenger_;
    // The dialogs' last folder and files; the files the work is in.
    std::unique_ptr<FileLocations> fileLocations_;
    CurrentFiles currentFiles_;
    std::unique_ptr<ConfigDialogHost> configDialogHost_;
    std::unique_ptr<DialogConfig> dialogConfig_;
    std::unique_ptr<QObject> dropTarget_; // what takes files dropped on the window
    QObject context_;
};

} // namespace seq
