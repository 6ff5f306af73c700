#include "board-sim/window/EditorSpeeds.h"

#include "board-sim/window/BoardViewModel.h"
#include "board-sim/window/BoardWindow.h"
#include "files/SettingsFile.h"
#include "timeline/TimelineSpeedSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

namespace seq::sim {

namespace {

// Long enough for the editor to finish writing, short enough to feel at once.
constexpr int kSettleMs = 50;

static_assert(kBoardChannels == kChannels);

} // namespace

EditorSpeedFollower::EditorSpeedFollower(BoardViewModel &model, const QString &settingsPath,
                                         QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_path(QFileInfo(settingsPath).absoluteFilePath())
    , m_watcher(new QFileSystemWatcher(this))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &EditorSpeedFollower::reread);
    const auto changed = [this] { m_settle.start(); };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    reread();
}

void EditorSpeedFollower::reread()
{
    // Watched before it is read: a change from now on is read again.
    watch();
    // SettingsFile opens nothing but a regular file; for anything else its
    // stand-in is empty, which gives the defaults.
    SettingsFile file(m_path);
    const std::array<double, kChannels> speeds = timelineServoSpeeds(file.settings());
    for (int c = 0; c < kBoardChannels; ++c)
        m_model.setServoSpeed(c, speeds[std::size_t(c)]);
}

void EditorSpeedFollower::watch()
{
    const QFileInfo file(m_path);
    const QString folder = file.absolutePath();
    QStringList wanted;
    if (file.isFile())
        wanted << m_path;
    // The folder, or while it is not there the nearest folder above it that
    // is: the one in which it will be made.
    QString dir = folder;
    while (!QFileInfo(dir).isDir()) {
        const QString above = QFileInfo(dir).absolutePath();
        if (above == dir)
            break;
        dir = above;
    }
    if (QFileInfo(dir).isDir())
        wanted << dir;
    // Watched anew: a file put in place of the watched one is another file.
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!wanted.isEmpty())
        m_watcher->addPaths(wanted);
}

void useServoSpeeds(BoardWindow &window, const std::array<double, kBoardChannels> &given,
                    const QString &settingsPath)
{
    const bool anyGiven =
        std::any_of(given.begin(), given.end(), [](double speed) { return speed > 0; });
    if (!anyGiven) {
        new EditorSpeedFollower(window.model(), settingsPath, &window);
        return;
    }
    for (int c = 0; c < kBoardChannels; ++c)
        window.model().setServoSpeed(c, given[std::size_t(c)]);
}

} // namespace seq::sim
