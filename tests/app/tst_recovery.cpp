// Unsaved work survives a crash of the real program: servo-sequencer, given
// a configuration file on its command line, holds unsaved work (the loaded
// configuration differs from the empty buffer); a kill -9 leaves its recovery
// copy behind, the next start offers it, and the work comes back. The
// program runs offscreen with data, settings and runtime folders of the
// test's own.

#include "files/FileFormat.h"
#include "history/RecoveryKeeper.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;

namespace {

const QString kProgram = QStringLiteral(SERVO_TEST_BUILD_DIR "/../servo-sequencer");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = home_.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
            qputenv(name, folder.toLocal8Bit());
        }
        // The folder the program keeps its copies in.
        QCoreApplication::setApplicationName(QStringLiteral("Servo Sequencer"));
        folder_ = RecoveryKeeper::defaultFolder();
        QVERIFY(folder_.startsWith(home_.path()));
        QVERIFY(QFileInfo(kProgram).isExecutable());
    }

    void workComesBackAfterAKill()
    {
        Declaration made;
        made.config.ChannelLabel[0] = QStringLiteral("Elbow");
        made.config.ChannelCount = 5;
        made.config.SequenceName[0] = QStringLiteral("Kept");
        const QString cfg = home_.filePath("arm.cfg");
        {
            QFile file(cfg);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files::writeConfigFile(files::ConfigData::from(made.config)).value());
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(kProgram, {cfg});
        QVERIFY(program.waitForStarted());
        // The copy comes within the recovery delay of the change.
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder_, "*.dat").size(), qsizetype(1),
                                  RecoveryKeeper::kDelayMs + 20000);
        QCOMPARE(filesIn(folder_, "*.lock").size(), qsizetype(1));
        const QString copy = folder_ + "/" + filesIn(folder_, "*.dat").constFirst();
        QTRY_VERIFY(files::readBufferFile(readAll(copy)).ok());
        QCOMPARE(files::readBufferFile(readAll(copy)).data->config.channelLabel[0],
                 QStringLiteral("Elbow"));

        program.kill();
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(copy));

        // The next start finds it and, told so, restores it.
        {
            Declaration d;
            Form1 w(d);
            test::RecordingMessenger messenger;
            messenger.answer = Answer::Restore;
            w.setMessenger(&messenger);
            w.keepRecoveryCopies(folder_);
            QCOMPARE(messenger.questions.size(), 1);
            QVERIFY(messenger.questions[0].text.startsWith("Unsaved work from "));
            QCOMPARE(d.config.ChannelLabel[0], QStringLiteral("Elbow"));
            QCOMPARE(d.config.ChannelCount, std::int16_t(5));
            QCOMPARE(test::ui(w).LabelSequenceName->text(), QStringLiteral("Kept"));
            QVERIFY(w.isWindowModified());
            QVERIFY(!QFile::exists(copy));
            QCOMPARE(filesIn(folder_, "*.dat").size(), qsizetype(1)); // its own now
        }
        // A clean end leaves nothing behind.
        QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

private:
    QTemporaryDir home_;
    QString folder_;
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
