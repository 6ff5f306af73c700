#include "files/FileCommands.h"

#include "data/SequenceData.h"
#include "data/StepList.h"
#include "files/FilesView.h"
#include "files/FileTexts.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"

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
                           FileCounters &counters, StepList &list, FilesView &view,
                           Messenger &messenger, FileDialog &dialog, WorkChanges &changes)
    : store_(store)
    , edit_(edit)
    , config_(config)
    , counters_(counters)
    , list_(list)
    , view_(view)
    , messenger_(messenger)
    , dialog_(dialog)
    , changes_(changes)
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
    s.fileName = filetext::sequencesFileName(counters_.SaveBufferCounter);
    if (!dialog_.showSave())
        return;

    QString problem;
    if (!write(files::writeBufferFile(*files::BufferData::from(config_, store_), &problem), problem,
               filetext::dataNotSaved()))
        return;
    messenger_.inform(filetext::saveTitle(), filetext::dataSaved());
}

template <typename Data>
std::unique_ptr<Data> FileCommands::load(const QString &filter, std::optional<int> filterIndex,
                                         const QString &what,
                                         files::ReadResult<Data> (*read)(QByteArrayView bytes))
{
    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = filter;
    if (filterIndex)
        s.filterIndex = *filterIndex;
    s.fileName.clear();
    s.flags = 4;
    if (!dialog_.showOpen())
        return nullptr;

    const QString notLoaded = filetext::notLoaded(what);
    QString reason;
    const std::optional<files::FileBytes> file = files::readFileBytes(s.fileName, reason);
    if (!file) {
        lastFailure_ = {files::Fault::CannotOpen, 0, reason};
        messenger_.inform(filetext::loadTitle(), notLoaded + QLatin1Char('\n') + reason);
        return nullptr;
    }
    files::ReadResult<Data> result = read(file->bytes);
    if (!result.ok()) {
        lastFailure_ = result.failure;
        if (file->cut)
            lastFailure_ = {files::Fault::TooLarge, 0,
                            filetext::fileTooLarge(files::kMaxFileBytes)};
        messenger_.inform(filetext::loadTitle(), filetext::formatError(notLoaded));
        return nullptr;
    }
    lastFailure_ = {};
    return std::move(result.data);
}

void FileCommands::loadBuffer()
{
    const std::unique_ptr<files::BufferData> data =
        load(bufferFilter(), 1, filetext::data(), &files::readBufferFile);
    if (!data)
        return;

    // The file is good: the old work gives way to it.
    {
        const ChangeScope change(changes_, QStringLiteral("Load Buffer"));
        ClearAll(store_, edit_, list_);
        view_.showClearAll();
        data->applyTo(config_, store_);
        store_.CurrentSequence = 0;
        view_.showOffsetReport(OffsetCalc(store_));
        DataToBuffer(store_, edit_, list_);
        view_.setSequenceCaption(sequenceLabelText(store_.CurrentSequence));
        view_.ConfigRefresh();
    }
    messenger_.inform(filetext::loadTitle(), filetext::dataLoaded());
}

void FileCommands::saveConfig()
{
    advance(counters_.SaveConfigCounter);

    FileDialogSettings &s = dialog_.settings();
    s.cancelError = true;
    s.filter = saveConfigFilter();
    s.defaultExt = QStringLiteral("cfg");
    s.fileName = filetext::configurationFileName(counters_.SaveConfigCounter);
    if (!dialog_.showSave())
        return;

    QString problem;
    if (!write(files::writeConfigFile(files::ConfigData::from(config_), &problem), problem,
               filetext::configurationNotSaved()))
        return;
    messenger_.inform(filetext::saveTitle(), filetext::configurationSaved());
}

void FileCommands::loadConfig()
{
    const std::unique_ptr<files::ConfigData> data =
        load(loadConfigFilter(), std::nullopt, filetext::configuration(), &files::readConfigFile);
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
    messenger_.inform(filetext::saveTitle(), notSaved + QLatin1Char('\n') + reason);
    return false;
}

} // namespace seq
