/*
 * Saves a main file and an optional companion as a pair, in such an order that a save cut short
 * can be finished or dropped later. savePair writes temporaries beside both targets, the
 * companion's first, then puts the companion in place and the main file last. Both temporaries
 * carry a tag hashed from the main file's new bytes, which pairs them and shows whether the main
 * one is whole. finishCutSave looks for such leftovers, completes the moves where the tag matches
 * and deletes the others. It must not run during a save of the same files, whose temporaries it
 * would take.
 */
#include "files/PairSave.h"

#include "files/FileAccess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace seq::files {

namespace {

// 16 hex digits keep 64 bits of the hash. pendingPattern uses the same length, so names and
// pattern change together.
constexpr qsizetype kTagLength = 16;

QByteArray tagOf(const QByteArray &mainBytes)
{
    return QCryptographicHash::hash(mainBytes, QCryptographicHash::Sha256).toHex().left(kTagLength);
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Whether anything is at `path`, a link that leads nowhere included.
bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false for one that leads nowhere, hence the second test.
    return info.exists() || info.isSymLink();
}

// The file a save replaces for `path`: the regular file a symbolic link
// leads to (the link stays), otherwise the entry itself.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.isFile())
        return info.canonicalFilePath();
    return info.absoluteFilePath();
}

// Why what is at `path` may not be replaced (empty: it may).
QString cannotReplace(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QCoreApplication::translate("PairSave", "%1 is a folder, not a file.")
            .arg(QDir::toNativeSeparators(path));
    // On Unix-like systems a rename needs no write permission on the file it replaces, so a
    // read-only file would be overwritten without this test. A path with nothing there passes.
    if (info.isFile() && !info.isWritable())
        return QCoreApplication::translate("PairSave", "Existing file %1 is not writable")
            .arg(QDir::toNativeSeparators(path));
    return QString();
}

QString renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    // This rename replaces an existing target, which QFile::rename refuses to do. An empty result
    // means success.
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return error ? QString::fromLocal8Bit(error.message().c_str()) : QString();
}

// Writes `bytes` whole to `path` (a temporary of `final`), with the
// permissions of `final` when it is there.
QString writeWhole(const QString &path, const QByteArray &bytes, const SaveFileMaker &maker,
                   const QString &final)
{
    const std::unique_ptr<QSaveFile> file = maker ? maker(path) : std::make_unique<QSaveFile>(path);
    const QString reason = saveFileBytes(*file, bytes);
    // The later rename brings the temporary's own permissions along, so those of the file it
    // replaces are copied beforehand.
    if (reason.isEmpty() && QFileInfo(final).isFile())
        QFile::setPermissions(path, QFile::permissions(final));
    return reason;
}

// What a temporary of `name` is called, with the tag captured, and what the
// writer of a temporary leaves when it is cut short itself.
QRegularExpression pendingPattern(const QString &name)
{
    // For "a.txt" this matches "a.txt.", 16 hex digits and ".pending", with or without a further
    // ending such as ".Ab12Cd". The name is escaped so that its dots match only dots.
    return QRegularExpression(QStringLiteral("^%1\\.([0-9a-f]{%2})\\.pending(\\.[A-Za-z0-9]{6})?$")
                                  .arg(QRegularExpression::escape(name))
                                  .arg(kTagLength));
}

struct Pending {
    QString path;
    QString tag;
    bool leftByWriter = false; // QSaveFile's own temporary of a temporary
    QDateTime modified;
};

QList<Pending> pendingOf(const QString &path)
{
    const QFileInfo info(path);
    const QRegularExpression pattern = pendingPattern(info.fileName());
    QList<Pending> found;
    // Hidden files are included because the temporaries of a name that starts with a dot are
    // hidden as well.
    const QFileInfoList entries = info.absoluteDir().entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (match.hasMatch())
            found.append({entry.absoluteFilePath(), match.captured(1), match.hasCaptured(2),
                          entry.lastModified()});
    }
    // Oldest first, so that among several whole leftovers finishCutSave puts the newest in place
    // last.
    std::sort(found.begin(), found.end(),
              [](const Pending &a, const Pending &b) { return a.modified < b.modified; });
    return found;
}

} // namespace

QString pendingPath(const QString &path, const QByteArray &mainBytes)
{
    // The temporary lies in the folder of its target, so the rename stays within one file system.
    return QStringLiteral("%1.%2.pending").arg(path, QString::fromLatin1(tagOf(mainBytes)));
}

PairSaveResult savePair(const PairPart &main, const std::optional<PairPart> &companion,
                        const std::function<bool(SaveStep)> &goOn)
{
    using Part = PairSaveResult::Part;
    // Without a goOn function the save never stops. When it says no, savePair returns at once and
    // clears nothing, leaving the disk as a cut at that step would.
    const auto stop = [&goOn](SaveStep step) { return goOn && !goOn(step); };
    // The main part must have bytes. A companion without bytes asks for its removal, and no
    // companion at all leaves that file alone.
    const QByteArray &mainBytes = *main.bytes;
    const QString mainPath = targetOf(main.path);
    if (const QString why = cannotReplace(mainPath); !why.isEmpty())
        return {Part::Main, why};

    const QString companionPath = companion ? targetOf(companion->path) : QString();
    const bool companionThere = companion && entryExists(companionPath);
    const bool writeCompanion = companion && companion->bytes;
    const bool removeCompanion = companion && !companion->bytes && companionThere;
    if (writeCompanion || removeCompanion) {
        // Both targets are checked before anything is written, so a refusal here changes nothing
        // on disk.
        if (const QString why = cannotReplace(companionPath); !why.isEmpty())
            return {Part::Companion, why};
    }

    const QString mainTemp = pendingPath(mainPath, mainBytes);
    const QString companionTemp = companion ? pendingPath(companionPath, mainBytes) : QString();
    const auto clear = [&] {
        QFile::remove(mainTemp);
        if (!companionTemp.isEmpty())
            QFile::remove(companionTemp);
    };

    // 1. The companion's new bytes, or the empty note that it is to go.
    if (writeCompanion || removeCompanion) {
        const QString why =
            writeWhole(companionTemp, writeCompanion ? *companion->bytes : QByteArray(),
                       companion->maker, companionPath);
        if (!why.isEmpty()) {
            clear();
            return {Part::Companion, why};
        }
    }
    if (stop(SaveStep::CompanionWritten))
        return {Part::None, QString(), true};

    // 2. The main file's new bytes.
    if (const QString why = writeWhole(mainTemp, mainBytes, main.maker, mainPath); !why.isEmpty()) {
        clear();
        return {Part::Main, why};
    }
    if (stop(SaveStep::MainWritten))
        return {Part::None, QString(), true};

    // 3. The companion replaced or removed; its old bytes kept to put back.
    std::optional<QByteArray> oldCompanion;
    if (writeCompanion || removeCompanion) {
        QString unread;
        // Bytes that were cut are not kept, since putting them back would leave a shortened
        // companion.
        if (const std::optional<FileBytes> old = readFileBytes(companionPath, unread);
            old && !old->cut)
            oldCompanion = old->bytes;
        // For a removal the empty note stays beside the companion, so that finishCutSave can still
        // tell what was meant if the save is cut here.
        const QString why = writeCompanion ? renameOver(companionTemp, companionPath)
                            : QFile::remove(companionPath) ? QString()
                                                           : QFile(companionPath).errorString();
        if (!why.isEmpty()) {
            clear();
            return {Part::Companion, why};
        }
    }
    if (stop(SaveStep::CompanionReplaced))
        return {Part::None, QString(), true};

    // 4. The main file replaced.
    if (const QString why = renameOver(mainTemp, mainPath); !why.isEmpty()) {
        // The old main file is still in place, so the companion has to go back to what matched it:
        // its old bytes, or no file where there was none before.
        if (oldCompanion) {
            QSaveFile back(companionPath);
            saveFileBytes(back, *oldCompanion);
        } else if (writeCompanion && !companionThere) {
            QFile::remove(companionPath);
        }
        clear();
        return {Part::Main, QCoreApplication::translate("PairSave", "%1 cannot be replaced: %2")
                                .arg(QDir::toNativeSeparators(mainPath), why)};
    }
    if (stop(SaveStep::MainReplaced))
        return {Part::None, QString(), true};
    // The note may go only now that the main file is in place; a leftover one is removed by
    // finishCutSave.
    if (removeCompanion)
        QFile::remove(companionTemp);
    return {};
}

bool finishCutSave(const QString &mainPath, const QString &companionPath)
{
    const QString main = targetOf(mainPath);
    const QString companion = targetOf(companionPath);
    bool finished = false;
    for (const Pending &pending : pendingOf(main)) {
        QString unread;
        // What the writer left of its own temporary was never completed, so it is not read, only
        // deleted below.
        const std::optional<FileBytes> bytes =
            pending.leftByWriter ? std::nullopt : readFileBytes(pending.path, unread);
        const QString companionTemp = QStringLiteral("%1.%2.pending").arg(companion, pending.tag);
        // A temporary cut short while being written hashes to another tag than the one in its name
        // and is passed over.
        if (bytes && !bytes->cut && tagOf(bytes->bytes) == pending.tag.toLatin1()) {
            // Whole: the companion's temporary, if any, was whole before it.
            const QFileInfo note(companionTemp);
            // Size zero is the mark for removal. If there is no temporary, the companion was
            // already replaced or was not part of the save, and only the main file is moved.
            if (note.isFile() && note.size() == 0)
                QFile::remove(companion);
            else if (note.isFile())
                renameOver(companionTemp, companion);
            // The rename stands first so that it runs even when an earlier one has already set
            // `finished`.
            finished = renameOver(pending.path, main).isEmpty() || finished;
        }
        QFile::remove(pending.path);
        QFile::remove(companionTemp);
    }
    // What is left of the companion's belongs to no save that can be finished.
    for (const Pending &pending : pendingOf(companion))
        QFile::remove(pending.path);
    return finished;
}

} // namespace seq::files
