/*
 * Builds the list of devices behind the port entries and looks entries up in it. Outside Windows a
 * lookup by number alone scans folder and system afresh, so an entry can change its device between
 * two calls. On Windows the number alone gives the name and no scan is made. An empty string
 * stands for no device and becomes text only in tooltipOf.
 */
#include "link/PortMap.h"

#include "link/LinkTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStandardPaths>

#include <algorithm>

namespace seq {

QString commEntryText(int commPort)
{
    return QStringLiteral("Comm%1").arg(commPort);
}

QString portDirectory()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    return QDir(runtime).filePath(QStringLiteral("servo-sequencer/ports"));
}

QStringList portDevices()
{
    QStringList links;
    const QString folder = portDirectory();
    if (!folder.isEmpty()) {
        // Links to device nodes count as System entries for Qt on Unix, so Files alone would miss
        // them.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // A link whose device is gone was left by a board that was killed.
            if (entry.isSymLink() && entry.exists())
                links << entry.absoluteFilePath();
        }
    }
    // All links share the folder, so sorting the paths sorts the names.
    std::sort(links.begin(), links.end());
    QStringList system;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        system << info.systemLocation();
    // Sorted apart from the links, which thus keep the lowest entries whatever their paths.
    std::sort(system.begin(), system.end());
    return links + system;
}

QString deviceForPort(int commPort)
{
    if (commPort < 1 || commPort > kCommEntries)
        return QString();
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(commPort);
#else
    const QStringList devices = portDevices();
    // With three devices, entry 3 gives devices[2] and entry 4 an empty string.
    return commPort <= devices.size() ? devices[commPort - 1] : QString();
#endif
}

namespace {
QString tooltipOf(const QString &device)
{
    return device.isEmpty() ? linktext::noDevice() : device;
}
} // namespace

QString portEntryTooltip(int commPort)
{
    return tooltipOf(deviceForPort(commPort));
}

QString portEntryTooltip(int commPort, const QStringList &devices)
{
#ifdef Q_OS_WIN
    Q_UNUSED(devices);
    return portEntryTooltip(commPort);
#else
    const bool entry = commPort >= 1 && commPort <= kCommEntries;
    // value() gives an empty string past the end, so a short list needs no size check.
    return tooltipOf(entry ? devices.value(commPort - 1) : QString());
#endif
}

} // namespace seq
