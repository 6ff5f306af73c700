/*
 * Builds a click track file and puts a sound on the main window's audio track by triggering the
 * load action with the fake dialog's answer preset, then waiting for the decode to report its
 * result.
 */
#include "support/ui/TimelineSound.h"

#include "controllers/AudioTrackController.h"
#include "support/ClickTrack.h"
#include "support/ui/Form1Access.h"

#include <QAction>
#include <QSignalSpy>

namespace seq::test {

QString writeClicks(const QTemporaryDir &folder, const QString &name, qint64 lengthMs,
                    const QList<qint64> &onsetsMs)
{
    ClickTrack click;
    click.lengthMs = lengthMs;
    if (!onsetsMs.isEmpty())
        click.onsetsMs = onsetsMs;
    const QString path = folder.filePath(name);
    return click.write(path) ? path : QString();
}

bool soundLoaded(Form1 &w, const std::function<void()> &start)
{
    QSignalSpy finished(&Form1Access::audio(w), &AudioTrackController::decodeFinished);
    start();
    // False both when no decode ends within 30 s and when the signal's first argument reports a
    // failure.
    return finished.wait(30000) && finished.at(0).at(0).toBool();
}

bool loadSound(Form1 &w, FakeFileDialog &files, const QString &path)
{
    return soundLoaded(w, [&] {
        files.nextPath = path;
        w.findChild<QAction *>(QStringLiteral("LoadAudio"))->trigger();
    });
}

} // namespace seq::test
