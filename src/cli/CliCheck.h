#pragma once

// check FILE: a buffer or configuration file read with the program's own
// reader, what it holds, and the steps too short for the servos to arrive as
// the timeline lists them.

#include <QStringList>

namespace seq::cli {

int runCheck(const QStringList &arguments);

} // namespace seq::cli
