#pragma once

// The window's dials turn at the speeds the editor's timeline has for each
// servo: without --servo-speeds the window reads them from the editor's
// settings file when it starts and again whenever the file changes, so a
// speed set in the timeline shows on the board's dials a moment later.

#include "board-sim/BoardFlash.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

class QFileSystemWatcher;

namespace seq::sim {

class BoardViewModel;
class BoardWindow;

// Keeps a model's servo speeds at those of a settings file of the editor. The
// file is read only while it is a regular file; one that is not there (or is
// something else) gives the editor's default speed. The file and its folder
// are watched (while the folder is not there, the nearest one above it), so a
// file that is written anew, made or removed is seen too.
class EditorSpeedFollower : public QObject {
    Q_OBJECT
public:
    EditorSpeedFollower(BoardViewModel &model, const QString &settingsPath,
                        QObject *parent = nullptr);

    const QString &settingsPath() const { return m_path; }
    // Reads the file now and sets the speeds it holds.
    void reread();

private:
    void watch();

    BoardViewModel &m_model;
    QString m_path;
    QFileSystemWatcher *m_watcher = nullptr;
    // A file written in several steps is read once they are over.
    QTimer m_settle;
};

// The dials' speeds for the window: `given` (--servo-speeds, 0 where a channel
// has none) when any is given, else those of the editor's settings file at
// `settingsPath`, followed as long as the window is open.
void useServoSpeeds(BoardWindow &window, const std::array<double, kBoardChannels> &given,
                    const QString &settingsPath);

} // namespace seq::sim
