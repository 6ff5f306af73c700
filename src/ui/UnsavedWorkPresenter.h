#pragma once

// Unsaved work: the file name and the modified mark in the title, the
// question before the program ends (also at the end of the desktop
// session), and the recovery copy (the work with its audio track).

#include <QObject>
#include <QString>

namespace seq {

class AudioTrackController;
class EditHistory;
class FileMenuPresenter;
class Form1;
class Messenger;
class StepListModel;
struct Declaration;

class UnsavedWorkPresenter {
public:
    UnsavedWorkPresenter(Form1 &window, Declaration &declaration, StepListModel &steps,
                         EditHistory &history, FileMenuPresenter &files,
                         AudioTrackController &audio, Messenger *&messenger);

    // Asks whether to save unsaved work before the program ends; true when
    // it may end (nothing unsaved, saved, or discarded).
    bool mayEnd();
    // Keeps a recovery copy of unsaved work in `folder`, after offering to
    // restore a copy that an instance no longer running left there.
    void keepRecoveryCopies(const QString &folder);

private:
    void showFileInTitle(const QString &path);
    void restoreRecoveryCopies(const QString &folder);

    Form1 &form_;
    Declaration &decl_;
    StepListModel &steps_;
    EditHistory &history_;
    FileMenuPresenter &files_;
    AudioTrackController &audio_;
    Messenger *&messenger_;
    int endAgreedAt_ = -1; // the undo index at which the user agreed to end without saving
    QObject context_;
};

} // namespace seq
