#include "files/ShowFile.h"

#include "files/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace seq::files {

namespace {

const QString kAudio = QStringLiteral("audio");
const QString kOffset = QStringLiteral("offsetMs");
const QString kMarkers = QStringLiteral("markers");

QDir folderOf(const QString &bufferPath)
{
    return QFileInfo(bufferPath).absoluteDir();
}

} // namespace

QString showFilePath(const QString &bufferPath)
{
    const QFileInfo info(bufferPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".show"));
}

QByteArray showFileBytes(const ShowPairing &pairing, const QString &bufferPath)
{
    QJsonObject object;
    if (!pairing.audioPath.isEmpty()) {
        const QString relative = folderOf(bufferPath).relativeFilePath(pairing.audioPath);
        object[kAudio] = QFileInfo(relative).isAbsolute() ? pairing.audioPath : relative;
    }
    object[kOffset] = pairing.offsetMs;
    QJsonArray markers;
    for (qint64 ms : pairing.markers)
        markers.append(ms);
    object[kMarkers] = markers;
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<ShowPairing> parseShowFile(const QByteArray &bytes, const QString &bufferPath,
                                         QString &reason)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reason = QStringLiteral("%1 is not a show file.")
                     .arg(QDir::toNativeSeparators(showFilePath(bufferPath)));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    ShowPairing pairing;
    const QString audio = object.value(kAudio).toString();
    if (!audio.isEmpty())
        pairing.audioPath = QDir::cleanPath(folderOf(bufferPath).absoluteFilePath(audio));
    pairing.offsetMs = qint64(object.value(kOffset).toDouble());
    for (const QJsonValue &value : object.value(kMarkers).toArray())
        if (value.isDouble())
            pairing.markers.append(qint64(value.toDouble()));
    return pairing;
}

QString saveShowFile(QSaveFile &file, const ShowPairing &pairing, const QString &bufferPath)
{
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
    reason.clear();
    const QString path = showFilePath(bufferPath);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const std::optional<FileBytes> file = readFileBytes(path, reason);
    if (!file)
        return std::nullopt;
    return parseShowFile(file->bytes, bufferPath, reason);
}

} // namespace seq::files
