#include "board-sim/PortDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace seq::sim {

namespace {

QFileInfoList linkInfos()
{
    const QString folder = portDirectory();
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QFileInfoList links;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink())
            links << info;
    }
    return links;
}

// The user's runtime folder; empty when there is none to use. Without
// XDG_RUNTIME_DIR, Qt makes <temporary folder>/runtime-<user> and returns
// it, which with no temporary folder to use would be a folder at the root
// of the file system: that is asked for only when the temporary folder is
// a real one.
QString runtimeLocation()
{
    if (qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty()) {
        const QString temporary = QDir::tempPath();
        if (temporary.isEmpty() || QDir(temporary).isRoot())
            return QString();
    }
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

} // namespace

QString portDirectory()
{
    const QString runtime = runtimeLocation();
    if (runtime.isEmpty())
        return QString();
    return runtime + QStringLiteral("/servo-sequencer/ports");
}

bool makePortDirectory(QString *error)
{
    const QString folder = portDirectory();
    if (folder.isEmpty()) {
        *error = QStringLiteral("there is no runtime folder for the port directory "
                                "(XDG_RUNTIME_DIR is not set and no other can be used)");
        return false;
    }
    // The folders are the user's alone, as the runtime folder they are in.
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString &level : {QFileInfo(folder).path(), folder}) {
        if (!QFileInfo(level).isDir() && !QDir().mkdir(level, ownerOnly)) {
            *error = QStringLiteral("cannot create the port directory %1").arg(level);
            return false;
        }
    }
    return true;
}

QStringList portLinks()
{
    QStringList names;
    for (const QFileInfo &info : linkInfos()) {
        if (info.exists()) // the editor leaves out links whose device is gone
            names << info.fileName();
    }
    std::sort(names.begin(), names.end());
    return names;
}

int portRank(const QString &linkName)
{
    return int(portLinks().indexOf(linkName)) + 1;
}

void removeStaleLinks()
{
    for (const QFileInfo &info : linkInfos()) {
        if (!QFileInfo::exists(info.symLinkTarget()))
            QFile::remove(info.absoluteFilePath());
    }
}

QString nextBoardLinkName(qint64 pid)
{
    static const QRegularExpression numbered(QStringLiteral("^board-(\\d{6})-"));
    int highest = 0;
    for (const QString &name : portLinks()) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return QStringLiteral("board-%1-%2").arg(highest + 1, 6, 10, QLatin1Char('0')).arg(pid);
}

} // namespace seq::sim
