#include "link/PortMap.h"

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
    QStringList devices;
    const QString folder = portDirectory();
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // A link left behind by a board that did not end cleanly points nowhere.
            if (entry.isSymLink() && entry.exists())
                devices << entry.absoluteFilePath();
        }
    }
    QStringList system;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        system << info.systemLocation();
    std::sort(system.begin(), system.end());
    devices << system;
    return devices;
}

QString deviceForPort(int commPort)
{
    if (commPort < 1 || commPort > kCommEntries)
        return QString();
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(commPort);
#else
    const QStringList devices = portDevices();
    return commPort <= devices.size() ? devices[commPort - 1] : QString();
#endif
}

QString portEntryTooltip(int commPort)
{
    const QString device = deviceForPort(commPort);
    return device.isEmpty() ? QStringLiteral("no device") : device;
}

} // namespace seq
