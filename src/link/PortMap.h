#pragma once

// Which device each entry "Comm1".."Comm8" of the port selector opens.
//
// On Windows entry N is COMN. Elsewhere entry N is the N-th device of a list
// made of, first, the virtual boards registered as links in the port folder
// (sorted by name; a board without a name of its own is numbered after every
// board that runs, so one started later never takes a lower entry), then the
// machine's serial devices sorted by their system
// location. A link whose device no longer exists (left by a board that was
// killed) is left out, so stale links never push real ports out of reach.

#include <QString>
#include <QStringList>

namespace seq {

inline constexpr int kCommEntries = 8; // "Comm1" .. "Comm8"

// "Comm1" .. "Comm8".
QString commEntryText(int commPort);

// The folder where virtual boards register their device:
// <runtime location>/servo-sequencer/ports. Empty when the platform has no
// runtime location.
QString portDirectory();

// All devices in entry order (not limited to eight).
QStringList portDevices();

// Device of entry 1..8; empty when there is none.
QString deviceForPort(int commPort);

// Tooltip of entry 1..8: the device it opens right now, or "no device".
QString portEntryTooltip(int commPort);
// The same from `devices`, a list portDevices() gave: the tooltips of all
// entries from one scan.
QString portEntryTooltip(int commPort, const QStringList &devices);

} // namespace seq
