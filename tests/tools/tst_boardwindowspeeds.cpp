// The virtual board's window turns its dials at the editor's speeds: those of
// the editor's settings file when it starts, and the new ones whenever the
// file changes; --servo-speeds wins over the file.

#include "board-sim/BoardSimulator.h"
#include "board-sim/window/BoardWindow.h"
#include "board-sim/window/EditorSpeeds.h"
#include "files/SettingsFile.h"
#include "support/TempRuntimeDir.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "timeline/TimelineSpeedSettings.h"
#include "ui/TimelineSpeedTable.h"
#include "ui/TimelineWindow.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <array>
#include <functional>
#include <memory>

using namespace seq::sim;
using seq::ServoSpeed;

namespace {

constexpr int kWaitMs = 20000;
using Speeds = std::array<double, kBoardChannels>;

Speeds allAt(double speed)
{
    Speeds speeds;
    speeds.fill(speed);
    return speeds;
}

// What the file holds for a case: key = value, written as the editor does.
using Entries = QList<QPair<QString, QVariant>>;

} // namespace

Q_DECLARE_METATYPE(Speeds)
Q_DECLARE_METATYPE(Entries)

class TestBoardWindowSpeeds : public QObject {
    Q_OBJECT

    std::unique_ptr<seq::test::TempRuntimeDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<BoardSimulator> m_board;

    QString settingsPath() const { return seq::SettingsFile::defaultPath(); }

    // Writes the editor's settings file anew with `entries`, as the editor's
    // QSettings does.
    void writeSettings(const Entries &entries)
    {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.clear();
        for (const auto &[key, value] : entries)
            settings.setValue(key, value);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    static Speeds dialSpeeds(BoardWindow &window)
    {
        Speeds speeds{};
        for (int c = 0; c < kBoardChannels; ++c)
            speeds[std::size_t(c)] = window.model().servo(c).speed().secondsPer60Degrees();
        return speeds;
    }

    // A window over the board, its speeds chosen as the program chooses them.
    std::unique_ptr<BoardWindow> openWindow(const Speeds &given = {})
    {
        auto window = std::make_unique<BoardWindow>(*m_board);
        useServoSpeeds(*window, given, settingsPath());
        window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = std::make_unique<seq::test::TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", m_config->filePath(QStringLiteral("config")).toLocal8Bit());
        QVERIFY(settingsPath().startsWith(m_config->path()));
        m_board = std::make_unique<BoardSimulator>();
        QVERIFY(m_board->start());
    }

    void cleanup()
    {
        QVERIFY(QDir(m_config->filePath(QStringLiteral("config"))).removeRecursively());
    }

    void cleanupTestCase() { m_board.reset(); }

    void speedsAtTheStart_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Speeds>("expected");
        Speeds own = allAt(0.30);
        own[4] = 0.50;
        own[11] = 0.05;
        QTest::newRow("a channel's own speed, else the one for all")
            << Entries{{seq::timelineSpeedKey(), 0.30},
                       {seq::timelineChannelSpeedKey(4), 0.50},
                       {seq::timelineChannelSpeedKey(11), 0.05}}
            << own;
        Speeds defaulted = allAt(ServoSpeed::kDefault);
        defaulted[7] = 0.40;
        QTest::newRow("own speeds without one for all")
            << Entries{{seq::timelineChannelSpeedKey(7), 0.40}} << defaulted;
        Speeds odd = allAt(ServoSpeed::kDefault);
        odd[2] = ServoSpeed::kSlowest;
        odd[5] = ServoSpeed::kFastest;
        QTest::newRow("not numbers or nothing count as unset, the rest is kept in range")
            << Entries{{seq::timelineSpeedKey(), QStringLiteral("fast")},
                       {seq::timelineChannelSpeedKey(2), 5.0},
                       {seq::timelineChannelSpeedKey(3), 0.0},
                       {seq::timelineChannelSpeedKey(5), 0.01}}
            << odd;
        QTest::newRow("no settings: the editor's default") << Entries{} << allAt(0.15);
    }
    void speedsAtTheStart()
    {
        QFETCH(Entries, entries);
        QFETCH(Speeds, expected);
        if (!entries.isEmpty())
            writeSettings(entries);
        const std::unique_ptr<BoardWindow> window = openWindow();
        QCOMPARE(dialSpeeds(*window), expected);
    }

    // What is not a regular file is never opened: a FIFO would block the
    // start for ever. The dials keep the default.
    void notARegularFile_data()
    {
        QTest::addColumn<std::function<bool(const QString &)>>("make");
        QTest::newRow("FIFO") << std::function<bool(const QString &)>([](const QString &path) {
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        });
        QTest::newRow("folder") << std::function<bool(const QString &)>(
            [](const QString &path) { return QDir().mkpath(path); });
    }
    void notARegularFile()
    {
        QFETCH(std::function<bool(const QString &)>, make);
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).absolutePath()));
        QVERIFY(make(settingsPath()));
        const std::unique_ptr<BoardWindow> window = openWindow();
        QCOMPARE(dialSpeeds(*window), allAt(ServoSpeed::kDefault));
    }

    // The dials follow the file as it is written anew, loses a channel's own
    // speed, goes away, and comes back with its folder.
    void followsTheFileWhileRunning()
    {
        writeSettings({{seq::timelineSpeedKey(), 0.30}});
        const std::unique_ptr<BoardWindow> window = openWindow();
        QCOMPARE(dialSpeeds(*window), allAt(0.30));

        writeSettings({{seq::timelineSpeedKey(), 0.30}, {seq::timelineChannelSpeedKey(9), 0.80}});
        Speeds own = allAt(0.30);
        own[9] = 0.80;
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), own, kWaitMs);

        writeSettings({{seq::timelineSpeedKey(), 0.20}});
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), allAt(0.20), kWaitMs);

        const QString folder = QFileInfo(settingsPath()).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), allAt(ServoSpeed::kDefault), kWaitMs);

        writeSettings({{seq::timelineSpeedKey(), 0.60}});
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), allAt(0.60), kWaitMs);
    }

    // The file is made after the window opened, folder and all.
    void followsAFileMadeLater()
    {
        const std::unique_ptr<BoardWindow> window = openWindow();
        QCOMPARE(dialSpeeds(*window), allAt(ServoSpeed::kDefault));
        writeSettings({{seq::timelineChannelSpeedKey(0), 0.90}});
        Speeds own = allAt(ServoSpeed::kDefault);
        own[0] = 0.90;
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), own, kWaitMs);
    }

    // --servo-speeds wins over the file, at the start and when it changes: a
    // window that follows the file sees the change, the other keeps its own.
    void servoSpeedsOptionWins()
    {
        writeSettings({{seq::timelineSpeedKey(), 0.30}});
        Speeds given{};
        given[0] = 0.70;
        given[1] = 0.05;
        const std::unique_ptr<BoardWindow> fixed = openWindow(given);
        Speeds expected = allAt(ServoSpeed::kDefault);
        expected[0] = 0.70;
        expected[1] = 0.05;
        QCOMPARE(dialSpeeds(*fixed), expected);

        const std::unique_ptr<BoardWindow> following = openWindow();
        writeSettings({{seq::timelineSpeedKey(), 0.45}});
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*following), allAt(0.45), kWaitMs);
        QCOMPARE(dialSpeeds(*fixed), expected);
    }

    // A speed set in the editor's timeline reaches the board's dials: the
    // editor writes its settings file out as soon as a speed changes.
    void followsTheEditorsTimeline()
    {
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).absolutePath()));
        seq::SettingsFile file(settingsPath());
        QVERIFY(!file.usesDefaults());
        seq::test::EditingWindow work;
        seq::TimelineWindow &timeline = seq::test::Form1Access::timelineWindow(work.open(&file));
        const std::unique_ptr<BoardWindow> window = openWindow();

        timeline.speedBox()->setValue(0.35);
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), allAt(0.35), kWaitMs);

        auto *box = timeline.speedTable()->findChild<QDoubleSpinBox *>(
            QStringLiteral("TimelineChannelSpeed_3"));
        QVERIFY(box);
        box->setValue(0.75);
        Speeds own = allAt(0.35);
        own[3] = 0.75;
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), own, kWaitMs);

        timeline.speedBox()->setValue(0.25);
        QTRY_COMPARE_WITH_TIMEOUT(dialSpeeds(*window), allAt(0.25), kWaitMs);
        work.w.reset();
    }
};

QTEST_MAIN(TestBoardWindowSpeeds)
#include "tst_boardwindowspeeds.moc"
