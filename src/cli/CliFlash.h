#pragma once

// The flash commands: program FILE, read OUT and erase, each run through
// the window's own flash operations against the board on --port.

#include <QStringList>

namespace seq::cli {

int runProgram(const QStringList &arguments);
int runRead(const QStringList &arguments);
int runErase(const QStringList &arguments);

} // namespace seq::cli
