#pragma once

// The data, settings and runtime folders of a test's own, for the program it
// starts or for itself: XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR,
// each a folder of that name below `home`.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace seq::test {

// Makes the three folders, owner-only as the runtime folder must be, and
// names them in `environment`, or in this process's own environment when
// none is given. False when a folder could not be made so.
inline bool makeXdgFolders(const QString &home, QProcessEnvironment *environment = nullptr)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = QDir(home).filePath(QString::fromLatin1(name));
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner))
            return false;
        if (environment != nullptr)
            environment->insert(QString::fromLatin1(name), folder);
        else
            qputenv(name, folder.toLocal8Bit());
    }
    return true;
}

} // namespace seq::test
