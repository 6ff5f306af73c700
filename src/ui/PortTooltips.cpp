#include "ui/PortTooltips.h"

#include "link/MsComm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace seq {

PortTooltips::PortTooltips(QComboBox *combo, const MsComm &port, Scan scan, const QString &folder)
    : QObject(combo)
    , combo_(combo)
    , port_(port)
    , scan_(std::move(scan))
    , folder_(folder.isEmpty() ? QString() : QDir::cleanPath(folder))
{
    changed_.setSingleShot(true);
    connect(&changed_, &QTimer::timeout, this, &PortTooltips::refresh);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PortTooltips::folderChanged);
    watchFolder();
    refresh();
    combo->installEventFilter(this);
    // The list's window shows when the list opens, however it was opened.
    combo->view()->window()->installEventFilter(this);
}

void PortTooltips::refresh()
{
    const QStringList devices = scan_();
    for (int i = 0; i < combo_->count(); ++i) {
        combo_->setItemData(i, portEntryTooltip(combo_->itemData(i).toInt(), devices),
                            Qt::ToolTipRole);
    }
    combo_->setToolTip(port_.PortOpen() ? port_.device() : QString());
}

QString PortTooltips::watchedPath() const
{
    return watched_;
}

// Watches the folder, or while it does not exist its nearest existing parent,
// whose change may be the folder's creation.
void PortTooltips::watchFolder()
{
    if (folder_.isEmpty())
        return;
    QString path = folder_;
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return; // nothing of it exists, not even the root
        path = parent;
    }
    // A folder that was removed has left the watcher by itself.
    if (path == watched_ && watcher_.directories().contains(path))
        return;
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    watched_ = watcher_.addPath(path) ? path : QString();
}

void PortTooltips::folderChanged()
{
    const bool wasFolder = watched_ == folder_;
    watchFolder();
    // A parent changes for many reasons: only the folder's own change, its
    // appearance or its removal can change the entries.
    if (wasFolder || watched_ == folder_)
        changed_.start(0);
}

bool PortTooltips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == combo_ ? event->type() == QEvent::ToolTip : event->type() == QEvent::Show)
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace seq
