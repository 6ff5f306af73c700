#include "board-sim/PortDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace seq::sim {

namespace {

QFileInfoList linkInfos()
{
    const QDir dir(portDirectory());
    QFileInfoList links;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink())
            links << info;
    }
    return links;
}

} // namespace

QString portDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/servo-sequencer/ports");
}

QStringList portLinks()
{
    QStringList names;
    for (const QFileInfo &info : linkInfos())
        names << info.fileName();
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

} // namespace seq::sim
