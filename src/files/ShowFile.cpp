/*
 * Turns a show pairing into JSON and back, and keeps it beside its buffer file. Saving goes from
 * saveShowFile through showFileBytes to the shared writer; loading goes from loadShowFile through
 * the shared reader to parseShowFile. Both ways share the key names and the buffer file's folder
 * as the base of the audio path, so they must change together. Writing stores numbers as given,
 * while reading clamps or drops those out of range.
 */
#include "files/ShowFile.h"

#include "files/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace seq::files {

namespace {

const QString kAudio = QStringLiteral("audio");
const QString kOffset = QStringLiteral("offsetMs");
const QString kMarkers = QStringLiteral("markers");
const QString kTempo = QStringLiteral("tempoBpm");
const QString kFirstBeat = QStringLiteral("firstBeatMs");
constexpr double kMostBpm = 400;
constexpr double kLongestShowMs = 24.0 * 3600 * 1000;

QDir folderOf(const QString &bufferPath)
{
    return QFileInfo(bufferPath).absoluteDir();
}

} // namespace

QString showFilePath(const QString &bufferPath)
{
    const QFileInfo info(bufferPath);
    // Only the last extension is replaced: "walk.v2.dat" gives "walk.v2.show".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".show"));
}

QByteArray showFileBytes(const ShowPairing &pairing, const QString &bufferPath)
{
    QJsonObject object;
    if (!pairing.audioPath.isEmpty()) {
        const QString relative = folderOf(bufferPath).relativeFilePath(pairing.audioPath);
        // Beside /a/walk.dat the sound /a/sounds/song.wav is stored as sounds/song.wav. A result
        // that still starts with a slash is not relative, so the path is kept as given.
        object[kAudio] = relative.startsWith(u'/') ? pairing.audioPath : relative;
    }
    object[kOffset] = pairing.offsetMs;
    QJsonArray markers;
    for (qint64 ms : pairing.markers)
        markers.append(ms);
    object[kMarkers] = markers;
    // The first beat is left out along with a tempo of 0, so it does not survive a save without a
    // beat grid.
    if (pairing.tempoBpm > 0) {
        object[kTempo] = pairing.tempoBpm;
        object[kFirstBeat] = pairing.firstBeatMs;
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<ShowPairing> parseShowFile(const QByteArray &bytes, const QString &bufferPath,
                                         QString &reason)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reason = QCoreApplication::translate("ShowFile", "%1 is not a show file.")
                     .arg(QDir::toNativeSeparators(showFilePath(bufferPath)));
        return std::nullopt;
    }
    // Keys that are absent or of the wrong type read as empty or 0, so {} parses to an empty
    // pairing.
    const QJsonObject object = document.object();
    ShowPairing pairing;
    const QString audio = object.value(kAudio).toString();
    // A file system path, never one of Qt's resources (":name").
    if (audio.startsWith(u'/'))
        pairing.audioPath = QDir::cleanPath(audio);
    else if (!audio.isEmpty())
        pairing.audioPath = QDir::cleanPath(folderOf(bufferPath).path() + u'/' + audio);
    // Times beyond a day are no show's: the offset is held to that, such
    // markers are left out (and no number becomes an integer it cannot be).
    const double offset = object.value(kOffset).toDouble();
    if (std::isfinite(offset))
        pairing.offsetMs = qint64(std::clamp(offset, -kLongestShowMs, kLongestShowMs));
    for (const QJsonValue &value : object.value(kMarkers).toArray()) {
        // Anything but a number becomes -1 and drops out with the negative times; fractions are
        // cut, 500.7 to 500.
        const double ms = value.toDouble(-1);
        if (value.isDouble() && ms >= 0 && ms <= kLongestShowMs)
            pairing.markers.append(qint64(ms));
    }
    const double tempo = object.value(kTempo).toDouble();
    // Without a positive tempo a stored first beat is ignored. A tempo of 500 comes back as 400.
    if (std::isfinite(tempo) && tempo > 0) {
        pairing.tempoBpm = std::min(tempo, kMostBpm);
        const double first = object.value(kFirstBeat).toDouble();
        if (std::isfinite(first))
            pairing.firstBeatMs = qint64(std::clamp(first, -kLongestShowMs, kLongestShowMs));
    }
    return pairing;
}

QString saveShowFile(QSaveFile &file, const ShowPairing &pairing, const QString &bufferPath)
{
    // Only the file's name is used here, it is not opened; having nothing to remove counts as
    // success.
    if (pairing.isEmpty()) {
        QFile stale(file.fileName());
        if (stale.exists() && !stale.remove())
            return stale.errorString();
        return QString();
    }
    return saveFileBytes(file, showFileBytes(pairing, bufferPath));
}

std::optional<ShowPairing> loadShowFile(const QString &bufferPath, QString &reason)
{
    // Cleared first, because no result with an empty reason means there is no show file.
    reason.clear();
    const QString path = showFilePath(bufferPath);
    // A link that leads nowhere (or round in a loop) is there, and unreadable.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    const std::optional<FileBytes> file = readFileBytes(path, reason);
    if (!file)
        return std::nullopt;
    return parseShowFile(file->bytes, bufferPath, reason);
}

} // namespace seq::files
