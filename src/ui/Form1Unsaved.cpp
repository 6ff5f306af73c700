// Unsaved work: the file name and the modified mark in the title, the
// question before the program ends, where the file dialogs start, and the
// recovery copy.

#include "ui/Form1.h"

#include "data/SequenceData.h"
#include "files/FileFormat.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSessionManager>

namespace seq {

namespace {

// Answers the open dialog of one command with a file chosen beforehand.
class GivenFile : public FileDialog {
public:
    GivenFile(const FileDialogSettings &settings, const QString &path)
        : path_(path)
    {
        this->settings() = settings;
    }
    bool showSave() override { return false; }
    bool showOpen() override
    {
        settings().fileName = path_;
        return true;
    }

private:
    QString path_;
};

} // namespace

QString windowTitleText(const QString &filePath)
{
    const QString name =
        filePath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(filePath).fileName();
    return QStringLiteral("%1[*] - %2").arg(name, windowTitleText());
}

void Form1::setupUnsaved()
{
    fileLocations = std::make_unique<FileLocations>();
    showFileInTitle(QString());

    const QUndoStack &stack = history->stack();
    connect(&stack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        setWindowModified(!clean);
        if (clean && recovery)
            recovery->discard();
    });
    connect(&stack, &QUndoStack::indexChanged, this, [this] {
        if (recovery && history->isUnsaved())
            recovery->workChanged();
    });
    connect(history.get(), &EditHistory::filePathChanged, this, &Form1::showFileInTitle);

    // The end of the desktop session asks as "Quit" does, when it may.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!history->isUnsaved())
            return;
        if (!manager.allowsInteraction()) {
            if (recovery)
                recovery->keepPastEnd();
            return;
        }
        const bool end = mayEnd();
        manager.release();
        if (!end)
            manager.cancel();
    });
}

void Form1::showFileInTitle(const QString &path)
{
    setWindowTitle(windowTitleText(path));
    setWindowModified(history->isUnsaved());
}

bool Form1::mayEnd()
{
    if (!history->isUnsaved() || endAgreedAt == history->stack().index())
        return true;
    const Answer answer =
        messenger_->ask(programTitle(),
                        QStringLiteral("The sequences have unsaved changes. Save them before "
                                       "quitting?"),
                        {Answer::Save, Answer::Discard, Answer::Cancel}, Answer::Cancel);
    switch (answer) {
    case Answer::Save:
        fileCommands().saveBuffer();
        return !history->isUnsaved(); // a cancelled or failed save keeps the program
    case Answer::Discard:
        endAgreedAt = history->stack().index();
        if (recovery)
            recovery->discard();
        return true;
    default:
        return false;
    }
}

void Form1::rememberFileLocations(QSettings *settings)
{
    fileLocations = std::make_unique<FileLocations>(settings);
}

void Form1::openFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    GivenFile given(fileDialog_->settings(), absolute);
    FileCommands commands(decl_.store, decl_.edit, decl_.config, decl_.counters, stepList_,
                          *filesView, *messenger_, given, *history, fileLocations.get());
    commands.setCompanion(audioTrackController.get());
    if (absolute.endsWith(QStringLiteral(".cfg"), Qt::CaseInsensitive))
        commands.loadConfig();
    else
        commands.loadBuffer();
}

void Form1::keepRecoveryCopies(const QString &folder)
{
    recovery = std::make_unique<RecoveryKeeper>(folder, [this]() -> std::optional<QByteArray> {
        // The shown sequence as the list holds it, as a save writes it.
        SequenceStore store = decl_.store;
        EditState edit = decl_.edit;
        ListToBuffer(edit, stepList_);
        BufferToData(store, edit, stepList_);
        return files::writeBufferFile(*files::BufferData::from(decl_.config, store));
    });
    if (recovery->isActive())
        restoreRecoveryCopies(folder);
    if (history->isUnsaved())
        recovery->workChanged();
}

void Form1::restoreRecoveryCopies(const QString &folder)
{
    for (RecoveryKeeper::Orphan &orphan : RecoveryKeeper::orphans(folder)) {
        const QString when = QLocale().toString(orphan.modified, QLocale::ShortFormat);
        const Answer answer = messenger_->ask(
            programTitle(), QStringLiteral("Unsaved work from %1 was found. Restore it?").arg(when),
            {Answer::Restore, Answer::Discard}, Answer::Restore);
        if (answer == Answer::Restore) {
            // Our own copy holds the work before the old one goes.
            if (fileCommands().restoreBuffer(orphan.path))
                recovery->writeNow();
            orphan.remove();
            return; // any others wait for the next start
        }
        orphan.remove();
    }
}

} // namespace seq
