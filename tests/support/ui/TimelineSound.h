#pragma once

// The sound the timeline tests put under their steps: a click track written
// to a test's folder, and its load onto the main window's audio track.

#include "support/RecordingSeams.h"
#include "ui/Form1.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace seq::test {

// Writes a click track of `lengthMs` with clicks at `onsetsMs` (none given:
// the track's own) to `name` in `folder`. Its path; empty when it could not
// be written whole.
QString writeClicks(const QTemporaryDir &folder, const QString &name, qint64 lengthMs,
                    const QList<qint64> &onsetsMs = {});

// Runs `start`, which begins a load of a sound, and waits for its decode:
// true once the sound is on the track.
bool soundLoaded(Form1 &w, const std::function<void()> &start);

// Loads `path` as "Load Audio..." in the "File" menu does, through the file
// dialog's seam; true once it is on the track.
bool loadSound(Form1 &w, FakeFileDialog &files, const QString &path);

} // namespace seq::test
