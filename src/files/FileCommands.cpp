#include "files/FileCommands.h"

#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "files/FilesView.h"
#include "files/FileTexts.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace seq {

namespace {

// Counters of the offered file names advance before each save dialog and
// stay at the largest 16-bit value once they reach it.
void advance(std::int16_t &counter)
{
    if (counter < std::numeric_limits<std::int16_t>::max())
        ++counter;
}

} // namespace

FileCommands::FileCommands(SequenceStore &store, EditState &edit, Configuration &config,
                           FileCounters &counters, StepListModel &list, FilesView &view,
                           Messenger &messenger, FileDialog &dialog, WorkChanges &changes,
                           FileLocations *locations)
    : store_(store)
    , edit_(edit)
    , config_(config)
    , counters_(counters)
    , list_(list)
    , view_(view)
    , messenger_(messenger)
    , dialog_(dialog)
    , changes_(changes)
    , locations_(locations)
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
    list_.clearBreakPoints();
    view_.showOffsetReport(list_.storeShownSequence());

    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = bufferFilter();
    s.filterIndex = 1;
    s.defaultExt = QStringLiteral("dat");
    const QString usualName = filetext::sequencesFileName(counters_.SaveBufferCounter);
    s.fileName = changes_.workFile();
    if (s.fileName.isEmpty())
        s.fileName = locations_ && locations_->rememberedSinceStart(FileLocations::Kind::Buffer)
                         ? QDir(locations_->lastFolder()).filePath(usualName)
                         : offeredForSave(FileLocations::Kind::Buffer, usualName);
    if (!chooseSaveFile(current_ ? current_->buffer : QString()))
        return;
    writeBuffer(s.fileName);
}

bool FileCommands::saveBufferTo(const QString &path)
{
    list_.clearBreakPoints();
    view_.showOffsetReport(list_.storeShownSequence());
    return writeBuffer(path);
}

bool FileCommands::writeBuffer(const QString &path)
{
    QString problem;
    if (!write(path, files::writeBufferFile(*files::BufferData::from(config_, store_), &problem),
               problem, filetext::dataNotSaved(), FileLocations::Kind::Buffer))
        return false;
    changes_.workInFile(path);
    if (companion_) {
        const QString reason = companion_->bufferSaved(path);
        if (!reason.isEmpty())
            messenger_.inform(filetext::saveTitle(), reason);
    }
    messenger_.inform(filetext::saveTitle(), filetext::dataSaved());
    return true;
}

bool FileCommands::chooseSaveFile(const QString &current)
{
    for (;;) {
        if (!dialog_.showSave())
            return false;
        const QFileInfo chosen(dialog_.settings().fileName);
        if (!chosen.exists() || (!current.isEmpty() && chosen == QFileInfo(current)))
            return true;
        const Answer answer =
            messenger_.ask(filetext::saveTitle(), filetext::replaceQuestion(chosen.fileName()),
                           {Answer::Yes, Answer::No}, Answer::No);
        if (answer == Answer::Yes)
            return true;
    }
}

void FileCommands::rememberCurrent(FileLocations::Kind kind, const QString &path)
{
    if (current_)
        (kind == FileLocations::Kind::Buffer ? current_->buffer : current_->configuration) = path;
}

template <typename Data>
std::unique_ptr<Data> FileCommands::load(const QString &filter, std::optional<int> filterIndex,
                                         FileLocations::Kind kind, const QString &what,
                                         files::ReadResult<Data> (*read)(QByteArrayView bytes))
{
    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = filter;
    if (filterIndex)
        s.filterIndex = *filterIndex;
    s.fileName = locations_ ? locations_->offeredForOpen(kind) : QString();
    s.flags = 4;
    if (!dialog_.showOpen())
        return nullptr;

    std::unique_ptr<Data> data = readChecked(s.fileName, what, read);
    if (!data)
        return nullptr;
    if (locations_)
        locations_->remember(kind, s.fileName);
    rememberCurrent(kind, s.fileName);
    return data;
}

template <typename Data>
std::unique_ptr<Data>
FileCommands::readChecked(const QString &path, const QString &what,
                          files::ReadResult<Data> (*read)(QByteArrayView bytes))
{
    const QString notLoaded = filetext::notLoaded(what);
    QString reason;
    const std::optional<files::FileBytes> file = files::readFileBytes(path, reason);
    if (!file) {
        lastFailure_ = {files::Fault::CannotOpen, 0, reason};
        messenger_.warn(filetext::loadTitle(), notLoaded + QLatin1Char('\n') + reason);
        return nullptr;
    }
    files::ReadResult<Data> result = read(file->bytes);
    if (!result.ok()) {
        lastFailure_ = result.failure;
        if (file->cut)
            lastFailure_ = {files::Fault::TooLarge, 0,
                            filetext::fileTooLarge(files::kMaxFileBytes)};
        messenger_.warn(filetext::loadTitle(), filetext::formatError(notLoaded));
        return nullptr;
    }
    lastFailure_ = {};
    return std::move(result.data);
}

void FileCommands::loadBuffer()
{
    const std::unique_ptr<files::BufferData> data = load(
        bufferFilter(), 1, FileLocations::Kind::Buffer, filetext::data(), &files::readBufferFile);
    if (!data)
        return;

    // The file is good: the old work gives way to it.
    applyBuffer(*data, QStringLiteral("Load Buffer"), dialog_.settings().fileName);
    changes_.workInFile(dialog_.settings().fileName);
    if (companion_)
        companion_->bufferLoaded(dialog_.settings().fileName);
    messenger_.inform(filetext::loadTitle(), filetext::dataLoaded());
}

void FileCommands::restoreBuffer(const files::BufferData &data, const QString &workFile)
{
    applyBuffer(data, QStringLiteral("Restore"), workFile);
}

void FileCommands::applyBuffer(const files::BufferData &data, const QString &what,
                               const QString &workFile)
{
    const ChangeScope change(changes_, what);
    changes_.workFromFile(workFile);
    list_.clearAll();
    view_.showClearAll();
    data.applyTo(config_, store_);
    store_.CurrentSequence = 0;
    view_.showOffsetReport(OffsetCalc(store_));
    list_.reloadShownSequence();
    view_.setSequenceCaption(sequenceLabelText(store_.CurrentSequence));
    view_.ConfigRefresh();
}

void FileCommands::saveConfig()
{
    advance(counters_.SaveConfigCounter);

    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = saveConfigFilter();
    s.defaultExt = QStringLiteral("cfg");
    s.fileName = offeredForSave(FileLocations::Kind::Configuration,
                                filetext::configurationFileName(counters_.SaveConfigCounter));
    if (!chooseSaveFile(current_ ? current_->configuration : QString()))
        return;

    QString problem;
    if (!write(s.fileName, files::writeConfigFile(files::ConfigData::from(config_), &problem),
               problem, filetext::configurationNotSaved(), FileLocations::Kind::Configuration))
        return;
    messenger_.inform(filetext::saveTitle(), filetext::configurationSaved());
}

void FileCommands::loadConfig()
{
    const std::unique_ptr<files::ConfigData> data =
        load(loadConfigFilter(), std::nullopt, FileLocations::Kind::Configuration,
             filetext::configuration(), &files::readConfigFile);
    if (!data)
        return;

    {
        const ChangeScope change(changes_, QStringLiteral("Load Configuration"));
        data->applyTo(config_);
    }
    // The user closes the message before the window shows the new labels.
    messenger_.inform(filetext::loadTitle(), filetext::configurationLoaded());
    view_.ConfigRefresh();
}

void FileCommands::setSaveFileMaker(SaveFileMaker maker)
{
    saveFileMaker_ = std::move(maker);
}

QString FileCommands::offeredForSave(FileLocations::Kind kind, const QString &defaultName) const
{
    return locations_ ? locations_->offeredForSave(kind, defaultName) : defaultName;
}

bool FileCommands::write(const QString &path, const std::optional<QByteArray> &bytes,
                         const QString &problem, const QString &notSaved, FileLocations::Kind kind)
{
    QString reason = problem;
    if (bytes) {
        const std::unique_ptr<QSaveFile> file =
            saveFileMaker_ ? saveFileMaker_(path) : std::make_unique<QSaveFile>(path);
        reason = files::saveFileBytes(*file, *bytes);
        if (reason.isEmpty()) {
            if (locations_)
                locations_->remember(kind, path);
            rememberCurrent(kind, path);
            return true;
        }
    }
    messenger_.warn(filetext::saveTitle(), notSaved + QLatin1Char('\n') + reason);
    return false;
}

} // namespace seq
