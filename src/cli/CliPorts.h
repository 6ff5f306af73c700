#pragma once

// The port commands: list-ports, and play, stop and pose, which send to the
// board on --port what the window's sequence dialog and sliders send.

#include <QStringList>

namespace seq::cli {

int runListPorts(const QStringList &arguments);
int runPlay(const QStringList &arguments);
int runStop(const QStringList &arguments);
int runPose(const QStringList &arguments);

} // namespace seq::cli
