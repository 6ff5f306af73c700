#pragma once

// motion-from-sound: one channel of a sequence of a buffer file made to
// follow the loudness of a sound, as "Motion from Sound..." makes it.

#include <QStringList>

namespace seq::cli {

int runMotionFromSound(const QStringList &arguments);

} // namespace seq::cli
