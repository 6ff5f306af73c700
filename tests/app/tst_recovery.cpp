// Unsaved work survives a crash of the real program: servo-sequencer, given
// a configuration file on its command line, holds unsaved work (the loaded
// configuration differs from the empty buffer); a kill -9 leaves its recovery
// copy behind, the next start offers it, and the work comes back. So does
// the sound of its audio track, which the next save writes to the show file
// again. The program runs offscreen with data, settings and runtime folders
// of the test's own; the driver plugin (tests/app/driver) plays the user
// inside it.

#include "app/DrivenProgram.h"
#include "files/FileFormat.h"
#include "files/ShowFile.h"
#include "history/RecoveryKeeper.h"
#include "support/ClickTrack.h"
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "support/XdgFolders.h"
#include "ui/Form1.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace seq;

namespace {

using test::kProgram;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The steps of the first sequence in the buffer file `bytes` (-1: none is).
int stepsIn(const QByteArray &bytes)
{
    const files::ReadResult<files::BufferData> read = files::readBufferFile(bytes);
    return read.ok() ? read.data->stepCount[0] : -1;
}

// The program, played by the driver with `script`, started with `arguments`.
void startDriven(QProcess &program, const QString &script, const QStringList &arguments = {})
{
    QProcessEnvironment environment =
        test::drivenEnvironment(QProcessEnvironment::systemEnvironment());
    environment.insert("SERVO_DRIVER_SCRIPT", script);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(kProgram, arguments);
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        QVERIFY(test::makeXdgFolders(home_.path()));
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

    // walk.dat goes with song.wav, 340 ms into the timeline, and two markers.
    // A step is added and the program killed; the next start restores the
    // work and Save writes it: walk.show keeps the sound.
    void soundComesBackAfterAKill()
    {
        const QString song = home_.filePath("song.wav");
        const QString buffer = home_.filePath("walk.dat");
        const QString show = files::showFilePath(buffer);
        test::ClickTrack click;
        QVERIFY(click.write(song));
        Declaration made;
        made.store.StepCount[0] = 2;
        QVERIFY(writeFile(
            buffer,
            files::writeBufferFile(*files::BufferData::from(made.config, made.store)).value()));
        const files::ShowPairing pairing{song, 340, {100, 700}};
        QVERIFY(writeFile(show, files::showFileBytes(pairing, buffer)));

        QProcess crashed;
        startDriven(crashed, "click CommandAdd", {buffer});
        QVERIFY(crashed.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(folder_, "*.dat").size(), qsizetype(1),
                                  RecoveryKeeper::kDelayMs + 20000);
        const QString copy = folder_ + "/" + filesIn(folder_, "*.dat").constFirst();
        QTRY_COMPARE(stepsIn(readAll(copy)), 3);
        crashed.kill();
        QVERIFY(crashed.waitForFinished());
        QCOMPARE(crashed.exitStatus(), QProcess::CrashExit);
        QCOMPARE(stepsIn(readAll(buffer)), 2);

        // Restored, saved with Ctrl+S (its work is walk.dat's), and quit.
        QProcess next;
        startDriven(next, "answer Restore; trigger Save; trigger Quit");
        QVERIFY(next.waitForStarted());
        const bool finished = next.waitForFinished(60000);
        const QByteArray output = next.readAll();
        QVERIFY2(finished, output.constData());
        QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("driver: trigger Quit"), output.constData());
        QCOMPARE(stepsIn(readAll(buffer)), 3);
        QVERIFY2(QFile::exists(show), output.constData());
        QString reason;
        QCOMPARE(files::parseShowFile(readAll(show), buffer, reason).value_or(files::ShowPairing()),
                 pairing);
        QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

private:
    QTemporaryDir home_;
    QString folder_;
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
