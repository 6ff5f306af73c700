#include "files/FileCommands.h"

#include "data/SequenceData.h"
#include "data/StepList.h"
#include "files/FilesView.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"

#include <QSaveFile>

#include <limits>

namespace seq {

namespace {

const QString kSave = QStringLiteral("Save");
const QString kLoad = QStringLiteral("Load");

// Counters of the offered file names advance before each save dialog and
// stay at the largest 16-bit value once they reach it.
void advance(std::int16_t &counter)
{
    if (counter < std::numeric_limits<std::int16_t>::max())
        ++counter;
}

} // namespace

FileCommands::FileCommands(SequenceStore &store, EditState &edit, Configuration &config,
                           FileCounters &counters, StepList &list, FilesView &view,
                           Messenger &messenger, FileDialog &dialog)
    : store_(store)
    , edit_(edit)
    , config_(config)
    , counters_(counters)
    , list_(list)
    , view_(view)
    , messenger_(messenger)
    , dialog_(dialog)
{
}

QString FileCommands::bufferFilter()
{
    return QStringLiteral("Data Files (*.dat)|*.dat|Text Files(*.txt)|*.txt|All Files (*.*)|*.*");
}

QString FileCommands::saveConfigFilter()
{
    return QStringLiteral("Configuration Files (*.cfg)|*.cfg");
}

QString FileCommands::loadConfigFilter()
{
    return QStringLiteral("Data Files (*.cfg) |*.cfg");
}

void FileCommands::saveBuffer()
{
    advance(counters_.SaveBufferCounter);
    // The file holds the sequence being edited as the list shows it now.
    ResetBreakPoints(edit_, list_);
    view_.showOffsetReport(BufferToData(store_, edit_, list_));

    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = bufferFilter();
    s.filterIndex = 1;
    s.defaultExt = QStringLiteral("dat");
    s.fileName = QStringLiteral("Sequences %1").arg(counters_.SaveBufferCounter);
    if (!dialog_.showSave())
        return;

    QString problem;
    if (!write(files::writeBufferFile(*files::BufferData::from(config_, store_), &problem), problem,
               QStringLiteral("Data Not Saved!")))
        return;
    messenger_.inform(kSave, QStringLiteral("Data Saved!"));
}

void FileCommands::loadBuffer()
{
    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = bufferFilter();
    s.filterIndex = 1;
    s.fileName.clear();
    s.flags = 4;
    if (!dialog_.showOpen())
        return;

    const QString notLoaded = QStringLiteral("Format Error! Data Not Loaded!");
    const std::optional<files::FileBytes> file = readChosen(QStringLiteral("Data Not Loaded!"));
    if (!file)
        return;
    const files::ReadResult<files::BufferData> read = files::readBufferFile(file->bytes);
    if (!read.ok()) {
        refuse(read.failure, file->cut, notLoaded);
        return;
    }
    lastFailure_ = {};

    // The file is good: the old work gives way to it.
    ResetBreakPoints(edit_, list_);
    ClearAll(store_, edit_, list_);
    view_.showClearAll();
    list_.clear();
    read.data->applyTo(config_, store_);
    store_.CurrentSequence = 0;
    view_.showOffsetReport(OffsetCalc(store_));
    DataToBuffer(store_, edit_, list_);
    view_.setSequenceCaption(sequenceLabelText(store_.CurrentSequence));
    view_.ConfigRefresh();
    messenger_.inform(kLoad, QStringLiteral("Data Loaded!"));
}

void FileCommands::saveConfig()
{
    advance(counters_.SaveConfigCounter);

    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = saveConfigFilter();
    s.defaultExt = QStringLiteral("cfg");
    s.fileName = QStringLiteral("Configuration %1").arg(counters_.SaveConfigCounter);
    if (!dialog_.showSave())
        return;

    QString problem;
    if (!write(files::writeConfigFile(files::ConfigData::from(config_), &problem), problem,
               QStringLiteral("Configuration Not Saved!")))
        return;
    messenger_.inform(kSave, QStringLiteral("Configuration Saved!"));
}

void FileCommands::loadConfig()
{
    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = loadConfigFilter();
    s.fileName.clear();
    s.flags = 4;
    if (!dialog_.showOpen())
        return;

    const QString notLoaded = QStringLiteral("Format Error! Configuration Not Loaded!");
    const std::optional<files::FileBytes> file =
        readChosen(QStringLiteral("Configuration Not Loaded!"));
    if (!file)
        return;
    const files::ReadResult<files::ConfigData> read = files::readConfigFile(file->bytes);
    if (!read.ok()) {
        refuse(read.failure, file->cut, notLoaded);
        return;
    }
    lastFailure_ = {};

    read.data->applyTo(config_);
    // The user closes the message before the window shows the new labels.
    messenger_.inform(kLoad, QStringLiteral("Configuration Loaded!"));
    view_.ConfigRefresh();
}

void FileCommands::setSaveFileMaker(SaveFileMaker maker)
{
    saveFileMaker_ = std::move(maker);
}

bool FileCommands::write(const std::optional<QByteArray> &bytes, const QString &problem,
                         const QString &notSaved)
{
    QString reason = problem;
    if (bytes) {
        const QString &path = dialog_.settings().fileName;
        const std::unique_ptr<QSaveFile> file =
            saveFileMaker_ ? saveFileMaker_(path) : std::make_unique<QSaveFile>(path);
        reason = files::saveFileBytes(*file, *bytes);
        if (reason.isEmpty())
            return true;
    }
    messenger_.inform(kSave, notSaved + QLatin1Char('\n') + reason);
    return false;
}

std::optional<files::FileBytes> FileCommands::readChosen(const QString &notLoaded)
{
    QString reason;
    std::optional<files::FileBytes> file =
        files::readFileBytes(dialog_.settings().fileName, reason);
    if (!file) {
        lastFailure_ = {files::Fault::CannotOpen, 0, reason};
        messenger_.inform(kLoad, notLoaded + QLatin1Char('\n') + reason);
    }
    return file;
}

void FileCommands::refuse(const files::ReadFailure &failure, bool cut, const QString &message)
{
    lastFailure_ = failure;
    if (cut)
        lastFailure_ = {files::Fault::TooLarge, 0,
                        QStringLiteral("file larger than %1 bytes").arg(files::kMaxFileBytes)};
    messenger_.inform(kLoad, message);
}

} // namespace seq
