// The real program starts whatever stands where its settings file belongs:
// with a FIFO there (which blocks whoever opens it for reading) it comes up
// on its defaults, runs, and leaves the FIFO as it was. It runs offscreen
// with data, settings and runtime folders of the test's own.

#include "app/DrivenProgram.h"
#include "files/FileFormat.h"
#include "history/RecoveryKeeper.h"
#include "support/XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace seq;

using test::kProgram;

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        QVERIFY(test::makeXdgFolders(home_.path()));
        QCoreApplication::setApplicationName(QStringLiteral("Servo Sequencer"));
        QVERIFY(QFileInfo(kProgram).isExecutable());
    }

    // The program comes up far enough to keep a recovery copy of the work
    // its command line loaded, which it does from its event loop only.
    void comesUpWithAFifoForItsSettings()
    {
        const QString settings =
            home_.filePath(QStringLiteral("XDG_CONFIG_HOME/servo-sequencer/servo-sequencer.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        Declaration made;
        made.config.ChannelLabel[0] = QStringLiteral("Elbow");
        const QString cfg = home_.filePath(QStringLiteral("arm.cfg"));
        {
            QFile file(cfg);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files::writeConfigFile(files::ConfigData::from(made.config)).value());
        }
        const QString folder = RecoveryKeeper::defaultFolder();
        QVERIFY(folder.startsWith(home_.path()));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The stand-in for the settings it cannot read goes where the test
        // clears up, not into the machine's temporary folder: it is killed.
        environment.insert(QStringLiteral("TMPDIR"), home_.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(kProgram, {cfg});
        QVERIFY(program.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files).size(), qsizetype(1),
            RecoveryKeeper::kDelayMs + 20000);
        QCOMPARE(program.state(), QProcess::Running);

        program.kill();
        QVERIFY(program.waitForFinished());
        const QFileInfo after(settings);
        QVERIFY(after.exists() && !after.isFile() && !after.isDir()); // still the FIFO
        QVERIFY(QDir(folder).removeRecursively());
    }

private:
    QTemporaryDir home_;
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
