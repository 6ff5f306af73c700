#pragma once

// The tooltips of the port selector: each entry names the device it opens
// ("no device" when there is none) and the selector itself the device of the
// open port.
//
// Finding the devices means a scan of the machine's serial ports, which takes
// milliseconds, so it runs once per refresh and a refresh comes only where
// the answer can have changed and is about to be read: when the list opens,
// when a tooltip is asked for, when a board comes or goes in the port folder
// (watched with QFileSystemWatcher; while the folder does not exist, its
// nearest existing parent is watched until it appears), and when the owner
// calls refresh() after a pick or a lost port. Moving the pointer over the
// selector scans nothing.

#include "link/PortMap.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QComboBox;

namespace seq {

class MsComm;

class PortTooltips final : public QObject {
public:
    // All devices in entry order; portDevices() unless a test counts scans.
    using Scan = std::function<QStringList()>;

    // Refreshes at once; `folder` is the port folder to watch (none when
    // empty).
    PortTooltips(QComboBox *combo, const MsComm &port, Scan scan = &portDevices,
                 const QString &folder = portDirectory());

    // Scans once and sets every tooltip.
    void refresh();

    // The folder or parent being watched (empty when none).
    QString watchedPath() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFolder();
    void folderChanged();

    QComboBox *combo_;
    const MsComm &port_;
    Scan scan_;
    QString folder_;
    QFileSystemWatcher watcher_;
    QString watched_; // the folder or the parent watched
    // Changes in the folder come in bursts (a board clears stale links, then
    // registers): one refresh serves the burst.
    QTimer changed_;
};

} // namespace seq
