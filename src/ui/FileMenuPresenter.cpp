// The File menu's everyday commands: "New", "Save", "Open Recent", and the
// files dropped on the window. Their results show in the status line at the
// bottom of the window; what goes wrong is told in a box with the warning
// icon. A command that replaces the work asks about unsaved work first.

#include "ui/FileMenuPresenter.h"

#include "controllers/AudioTrackController.h"
#include "controllers/StepEditing.h"
#include "data/SequenceData.h"
#include "files/FileAccess.h"
#include "files/FileFormat.h"
#include "files/FileKind.h"
#include "files/FileTexts.h"
#include "history/EditHistory.h"
#include "session/WorkSession.h"
#include "ui/DialogConfig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace seq {

namespace {

// Answers the open dialog of one command with a file chosen beforehand.
class GivenFile : public FileDialog {
public:
    GivenFile(const FileDialogSettings &settings, const QString &path)
        : path_(path)
    {
        // The parameter hides the method of the same name, hence the this->. The settings are
        // those of the window's dialog, with just the file name replaced in showOpen.
        this->settings() = settings;
    }
    // No name was chosen for saving, so a save answers false and leaves the settings untouched.
    bool showSave() override { return false; }
    bool showOpen() override
    {
        // The path goes where a command looks for the user's choice, so loading runs as it does
        // after a real dialog.
        settings().fileName = path_;
        return true;
    }
    bool isGiven() const override { return true; }

private:
    QString path_;
};

// Passes questions and failures on to the window's messenger; a success is
// only noted, for the command to tell in the status line.
class StatusMessenger : public Messenger {
public:
    explicit StatusMessenger(Messenger &boxes)
        : boxes_(boxes)
    {
    }
    void inform(const QString &title, const QString &text) override
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
    }
    void warn(const QString &title, const QString &text) override { boxes_.warn(title, text); }
    Answer ask(const QString &title, const QString &text, const QList<Answer> &buttons,
               Answer escape) override
    {
        return boxes_.ask(title, text, buttons, escape);
    }

private:
    Messenger &boxes_;
};

// Takes files dragged over the window and hands a dropped one on.
class DropTarget : public QObject {
public:
    DropTarget(std::function<void(const QList<QUrl> &)> dropped, QObject *parent)
        : QObject(parent)
        , dropped_(std::move(dropped))
    {
    }

    // Returning true ends the event here, before the watched widget sees it. Without URLs the
    // answer is false, so a text box still receives dragged text as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // A drag-enter event is derived from the drag-move event in Qt, so one cast serves
            // both cases. Enter has to be accepted, or Qt would not deliver the drop.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (!drag->mimeData()->hasUrls())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData()->hasUrls())
                return false;
            drop->acceptProposedAction();
            dropped_(drop->mimeData()->urls());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void(const QList<QUrl> &)> dropped_;
};

// For messages and tooltips; paths handed to the file commands keep Qt's forward slashes.
QString shownName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// In FileCommandsWiring.cpp.
void connectFileCommands(FileMenuPresenter &presenter, Form1Controls &ui, QObject *context,
                         const std::function<void()> &openDialogConfig);
std::unique_ptr<ConfigDialogHost> makeConfigDialogHost(Form1 &window, Form1Controls &controls);

FileMenuPresenter::FileMenuPresenter(Form1 &window, Form1Controls &controls,
                                     Declaration &declaration, WorkSession &session,
                                     EditHistory &history, StepEditing &stepEditing,
                                     AudioTrackController &audio, FileDialog *&dialog,
                                     Messenger *&messenger)
    : form_(window)
    , ui_(controls)
    , decl_(declaration)
    , session_(session)
    , history_(history)
    , stepEditing_(stepEditing)
    , audio_(audio)
    , fileDialog_(dialog)
    , messenger_(messenger)
    , fileLocations_(std::make_unique<FileLocations>())
    , configDialogHost_(makeConfigDialogHost(window, controls))
{
    QObject *context = &context_;
    connectFileCommands(*this, ui_, context, [this] { openDialogConfig(); });

    QStatusBar *statusBar = form_.statusBar();
    statusBar->setObjectName(QStringLiteral("StatusLine"));
    statusBar->setAccessibleName(Form1::tr("Status line"));

    // Adds an action to the File menu in front of `before` and puts the shortcut into its tooltip,
    // as in "... (Ctrl+N)". "New" and then "Save" are both placed before "Save Buffer", which
    // gives the order New, Save, Save Buffer.
    auto addAction = [this](QAction *before, const char *name, const QString &caption,
                            const QKeySequence &keys, const QString &tip) {
        auto *a = new QAction(caption, &form_);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(tip, keys.toString(QKeySequence::NativeText)));
        ui_.MenuFile->insertAction(before, a);
        return a;
    };
    ui_.NewWork =
        addAction(ui_.SaveBuffer, "NewWork", Form1::tr("New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                  Form1::tr("Start empty, untitled work; unsaved work is asked about first"));
    ui_.Save =
        addAction(ui_.SaveBuffer, "Save", Form1::tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                  Form1::tr("Save the work to its file without asking for a name (an "
                            "untitled work asks as Save Buffer does)"));
    ui_.MenuRecent = new QMenu(Form1::tr("Open Recent"), &form_);
    ui_.MenuRecent->setObjectName(QStringLiteral("MenuRecent"));
    ui_.MenuRecent->setToolTipsVisible(true); // each entry's tooltip is its full path
    ui_.MenuRecent->menuAction()->setObjectName(QStringLiteral("OpenRecent"));
    ui_.MenuRecent->menuAction()->setToolTip(Form1::tr("Load one of the buffer files used lately"));
    // Right after "Load Buffer", above what other parts put before "Quit".
    const QList<QAction *> items = ui_.MenuFile->actions();
    // Looked up after "New" and "Save" were inserted, because they shift the positions. If "Load
    // Buffer" stands at 4, the entry at 5 is the one to insert before; if nothing follows it,
    // value() falls back to "Quit". The submenu and the separator both go before that entry, so
    // they appear in the order of the calls.
    const qsizetype load = items.indexOf(ui_.LoadBuffer);
    QAction *afterLoad = items.value(load + 1, ui_.Quit);
    ui_.MenuFile->insertMenu(afterLoad, ui_.MenuRecent);
    ui_.MenuFile->insertSeparator(afterLoad);

    QObject::connect(ui_.NewWork, &QAction::triggered, context, [this] { newWork(); });
    QObject::connect(ui_.Save, &QAction::triggered, context, [this] { saveWork(); });
    // Refilled whenever it opens, so files used since the last time appear. The call below gives
    // it entries before it is first opened.
    QObject::connect(ui_.MenuRecent, &QMenu::aboutToShow, context, [this] { fillRecentMenu(); });
    fillRecentMenu();

    form_.setAcceptDrops(true);
    auto *target = new DropTarget(
        [this](const QList<QUrl> &urls) {
            // Refuses several files as a whole instead of picking one of them, as a load replaces
            // the work.
            if (urls.size() != 1) {
                messenger_->warn(
                    filetext::loadTitle(),
                    Form1::tr("Drop one file at a time; %1 files were dropped.").arg(urls.size()));
                return;
            }
            const QUrl &url = urls.constFirst();
            // Tested before toLocalFile, which has no usable path to give for a web address.
            if (!url.isLocalFile()) {
                messenger_->warn(filetext::loadTitle(),
                                 Form1::tr("%1 is not a file on this computer; it was not loaded.")
                                     .arg(url.toDisplayString()));
                return;
            }
            openDroppedFile(url.toLocalFile());
        },
        nullptr);
    // The target was created without a QObject parent because this member owns it; a parent would
    // delete it as well.
    dropTarget_.reset(target);
    // Controls that take drops of their own (the text boxes) hand files on too.
    form_.installEventFilter(target);
    // Children that do not accept drops need no filter, since Qt offers the drag to the nearest
    // parent that does, in the end the window. The search covers the widgets that exist now; a
    // text box added later would need the filter installed too.
    for (QWidget *child : form_.findChildren<QWidget *>()) {
        if (child->acceptDrops())
            child->installEventFilter(target);
    }
}

// Tells whether the caller may go on to replace the work: true when nothing is unsaved, when the
// changes are discarded, or when saving them worked. An empty question gets the general text.
// Escape counts as Cancel, so closing the box keeps the work.
bool FileMenuPresenter::mayReplaceWork(const QString &question)
{
    if (!history_.isUnsaved())
        return true;
    const Answer answer = messenger_->ask(
        programTitle(),
        question.isEmpty() ? Form1::tr("The sequences have unsaved changes. Save them first?")
                           : question,
        {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Cancel);
    switch (answer) {
    case Answer::Save:
        saveWork();
        return !history_.isUnsaved(); // a cancelled or failed save keeps the work
    case Answer::Discard:
        return true;
    default:
        return false;
    }
}

void FileMenuPresenter::newWork()
{
    if (!mayReplaceWork())
        return;
    // The sound and its markers go with the steps, in the same undo step.
    audio_.emptyAlong(Form1::tr("New"), [this] {
        const ChangeScope change(history_, Form1::tr("New"));
        stepEditing_.CommandClearAll();
    });
    // Comes after the emptying and takes away the file name, so that the next "Save" asks for one
    // instead of writing the empty work over the old file.
    history_.workInFile(QString());
    form_.statusBar()->clearMessage();
}

// Untitled work goes through saveBuffer and its dialog, other work straight to the file it already
// has. The success message box is swallowed by StatusMessenger and the status line tells it
// instead; warnings and questions still appear as boxes.
void FileMenuPresenter::saveWork()
{
    StatusMessenger status(*messenger_);
    const QString path = history_.filePath();
    FileCommands &commands = fileCommands(status, *fileDialog_);
    const bool saved =
        path.isEmpty() ? commands.saveBuffer().succeeded() : commands.saveBufferTo(path);
    // The path is read from the history again, because `path` is empty for work that got its name
    // during this save.
    if (saved)
        form_.statusBar()->showMessage(Form1::tr("Saved %1").arg(shownName(history_.filePath())));
}

void FileMenuPresenter::fillRecentMenu()
{
    // Clearing also deletes the old entries, which the menu owns, and their connections with them.
    ui_.MenuRecent->clear();
    const QStringList recent = fileLocations_->recentFiles();
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent.at(i);
        // The number is the entry's keyboard mnemonic: the first file, i = 0, becomes "&1 name".
        // Since the name is shown without its folder, the tooltip tells files of the same name
        // apart.
        QAction *a = ui_.MenuRecent->addAction(
            Form1::tr("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        a->setObjectName(QStringLiteral("OpenRecent_%1").arg(i));
        a->setToolTip(shownName(path));
        a->setData(path);
        QObject::connect(a, &QAction::triggered, &context_, [this, path] { openRecentFile(path); });
    }
    if (recent.isEmpty()) {
        // A disabled entry, so that an empty list still opens as a menu and says why.
        QAction *none = ui_.MenuRecent->addAction(Form1::tr("No recent files"));
        none->setObjectName(QStringLiteral("OpenRecentNone"));
        none->setEnabled(false);
    }
}

void FileMenuPresenter::openRecentFile(const QString &path)
{
    // Checked before loadGivenFile, so nobody is asked about unsaved work for the sake of a file
    // that is gone. A folder now at that path counts as gone too.
    if (!QFileInfo(path).isFile()) {
        fileLocations_->forgetRecent(path);
        fillRecentMenu();
        messenger_->warn(filetext::loadTitle(),
                         Form1::tr("%1 no longer exists; it was taken off the recent files.")
                             .arg(shownName(path)));
        return;
    }
    loadGivenFile(path, false);
}

// Loads a file without showing the open dialog, using the same commands as the menu: `given`
// supplies the path and `status` holds back the success box. A configuration does not replace the
// steps' file, so the question about unsaved work is skipped for it. Both helpers are locals and
// must live until the command returns.
void FileMenuPresenter::loadGivenFile(const QString &path, bool configuration,
                                      const QString &unsavedQuestion)
{
    if (!configuration && !mayReplaceWork(unsavedQuestion))
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    GivenFile given(fileDialog_->settings(), absolute);
    StatusMessenger status(*messenger_);
    FileCommands &commands = fileCommands(status, given);
    const FileOutcome outcome = configuration ? commands.loadConfig() : commands.loadBuffer();
    // After a failed or cancelled load the status line keeps its text.
    if (!outcome.succeeded())
        return;
    form_.statusBar()->showMessage(
        configuration ? Form1::tr("Configuration loaded from %1").arg(shownName(absolute))
                      : Form1::tr("Loaded %1").arg(shownName(absolute)));
}

// Decides by content, not by file name, what was dropped. The bytes read here serve just for that
// decision; loadGivenFile gets the path and leaves the loading to the command.
void FileMenuPresenter::openDroppedFile(const QString &path)
{
    const QFileInfo info(path);
    QString reason;
    // Something that is not a file, such as a folder, is not read at all and leaves `reason`
    // empty, so the warning below picks its text by isFile() again.
    const std::optional<files::FileBytes> file =
        info.isFile() ? files::readFileBytes(path, reason) : std::nullopt;
    if (!file) {
        messenger_->warn(
            filetext::loadTitle(),
            info.isFile() ? Form1::tr("%1 cannot be read; it was not loaded.\n%2")
                                .arg(shownName(path), reason)
                          : Form1::tr("%1 is not a file; it was not loaded.").arg(shownName(path)));
        return;
    }
    // A configuration is recognised first; other content has to pass a trial reading as a buffer.
    // As both tests come before loadGivenFile, a file of neither kind is refused without a
    // question about unsaved work.
    if (files::fileKindOf(file->bytes) == files::FileKind::Configuration) {
        loadGivenFile(path, true);
    } else if (files::readBufferFile(file->bytes).ok()) {
        loadGivenFile(path, false);
    } else {
        messenger_->warn(
            filetext::loadTitle(),
            Form1::tr("%1 is neither a buffer file nor a configuration file; it was not "
                      "loaded.")
                .arg(shownName(path)));
    }
}

} // namespace seq
