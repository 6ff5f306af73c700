#pragma once

// The port directory: a folder under the user's runtime location where virtual
// boards put a symbolic link to their device. The editor offers these links
// first, sorted by name, before the machine's serial ports.

#include <QString>
#include <QStringList>

namespace seq::sim {

// "<runtime location>/servo-sequencer/ports" (not created); empty when there
// is no usable runtime location.
QString portDirectory();
// Creates the port directory and its parent where they are missing, each
// for the owner alone (0700). False, with `error` set, when there is no
// runtime location or a folder cannot be made.
bool makePortDirectory(QString *error);
// Names of the links in the port directory whose device exists, sorted as the
// editor sorts them.
QStringList portLinks();
// The 1-based place of `linkName` among portLinks(), 0 when it is not there: the
// number of the "CommN" entry that opens it, as long as no link comes or goes.
int portRank(const QString &linkName);
// Removes links whose device no longer exists (left by boards that were killed).
void removeStaleLinks();
// The name a board without a name of its own registers as:
// "board-<number>-<pid>", the number (six digits) one above the highest
// among the links of that form now, so the new link sorts after every one
// of them: a board started later never takes a lower "CommN" entry than one
// that runs. The number starts again at 1 once no board runs.
QString nextBoardLinkName(qint64 pid);

} // namespace seq::sim
