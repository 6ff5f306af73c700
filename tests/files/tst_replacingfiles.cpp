// Saving over a file: the question before an existing file other than the
// current one is replaced, the save to the current file without a dialog,
// failures told with the warning icon, and the list of recent buffer files.

#include "support/FilesRig.h"

#include <QSettings>
#include <QtTest>

using namespace seq;
using namespace seq::files;
using namespace seq::test;

namespace {

const QByteArray kOldContent = "not to be lost\r\n";

// Runs Save Buffer or Save Configuration.
void save(Rig &rig, bool buffer)
{
    if (buffer)
        rig.commands.saveBuffer();
    else
        rig.commands.saveConfig();
}

QString savedText(bool buffer)
{
    return buffer ? QStringLiteral("Data Saved!") : QStringLiteral("Configuration Saved!");
}

// Answers with a path given beforehand, as the command line's dialog does.
// Shown again it gives the same; after a few times it gives up, so that a
// command that keeps showing it ends.
class GivenDialog : public FileDialog {
public:
    QString path;
    int shown = 0;
    bool showSave() override { return answer(); }
    bool showOpen() override { return answer(); }
    bool isGiven() const override { return true; }

private:
    bool answer()
    {
        if (++shown > 3)
            return false;
        settings().fileName = path;
        return true;
    }
};

} // namespace

class TestReplacingFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The answers given to the question, in turn, and what the user picks in
    // the dialog shown again after a "No": "cancel", "other" (a new file) or
    // "same" (the existing file again).
    void anExistingFileIsReplacedOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("buffer");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("afterNo");
        QTest::addColumn<bool>("oldReplaced");
        for (const bool buffer : {true, false}) {
            const char *kind = buffer ? "buffer" : "configuration";
            QTest::addRow("%s: Yes", kind) << buffer << QList<Answer>{Answer::Yes} << "" << true;
            QTest::addRow("%s: No, then cancel", kind)
                << buffer << QList<Answer>{Answer::No} << "cancel" << false;
            QTest::addRow("%s: No, then a new name", kind)
                << buffer << QList<Answer>{Answer::No} << "other" << false;
            QTest::addRow("%s: No, then Yes", kind)
                << buffer << QList<Answer>{Answer::No, Answer::Yes} << "same" << true;
        }
    }
    void anExistingFileIsReplacedOnlyAfterYes()
    {
        QFETCH(bool, buffer);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, afterNo);
        QFETCH(bool, oldReplaced);

        QTemporaryDir dir;
        const QString old = dir.filePath(buffer ? "arm.dat" : "arm.cfg");
        const QString other = dir.filePath(buffer ? "leg.dat" : "leg.cfg");
        QVERIFY(writeAll(old, kOldContent));
        Rig rig;
        rig.fillWork();
        CurrentFiles current;
        rig.commands.setCurrentFiles(&current);
        rig.dialog.nextPath = old;
        int asked = 0;
        rig.messenger.onQuestion = [&](const RecordingMessenger::Question &) {
            const Answer answer = answers.value(asked++, Answer::No);
            rig.messenger.answer = answer;
            if (answer == Answer::No)
                rig.dialog.nextPath = afterNo == "other" ? other : afterNo == "same" ? old : "";
        };

        save(rig, buffer);

        QCOMPARE(asked, int(answers.size()));
        const RecordingMessenger::Question &q = rig.messenger.questions.constFirst();
        QCOMPARE(q.title, QString("Save"));
        QCOMPARE(q.text, QString("%1 already exists. Replace it?").arg(QFileInfo(old).fileName()));
        QCOMPARE(q.buttons, (QList<Answer>{Answer::Yes, Answer::No}));
        // Every "No" showed the dialog again, on the name the user had chosen.
        QCOMPARE(rig.dialog.shown.size(), 1 + int(answers.count(Answer::No)));
        if (rig.dialog.shown.size() > 1)
            QCOMPARE(rig.dialog.shown.at(1).fileName, old);

        QCOMPARE(readAll(old) == kOldContent, !oldReplaced);
        QCOMPARE(QFileInfo::exists(other), afterNo == "other");
        const bool saved = oldReplaced || afterNo == "other";
        QCOMPARE(rig.messenger.texts().contains(savedText(buffer)), saved);
        if (saved)
            QCOMPARE(buffer ? current.buffer : current.configuration, oldReplaced ? old : other);
    }

    // A given path (the command line's) is the user's word: it replaces the
    // file there at once, however a question would be answered.
    void aGivenPathReplacesWithoutAsking_data()
    {
        QTest::addColumn<bool>("buffer");
        QTest::newRow("buffer") << true;
        QTest::newRow("configuration") << false;
    }
    void aGivenPathReplacesWithoutAsking()
    {
        QFETCH(bool, buffer);
        QTemporaryDir dir;
        const QString path = dir.filePath(buffer ? "out.dat" : "out.cfg");
        QVERIFY(writeAll(path, kOldContent));
        Rig rig;
        rig.fillWork();
        GivenDialog given;
        given.path = path;
        rig.commands.useSeams(rig.messenger, given);
        rig.messenger.yesNoAnswer = Answer::No;

        const FileOutcome outcome = buffer ? rig.commands.saveBuffer() : rig.commands.saveConfig();

        QCOMPARE(given.shown, 1);
        QVERIFY(rig.messenger.questions.isEmpty());
        QVERIFY(outcome.succeeded());
        QVERIFY(readAll(path) != kOldContent);
        QCOMPARE(rig.messenger.texts(), QStringList{savedText(buffer)});
    }

    // Another window or program wrote the buffer file after this one loaded
    // or saved it: Save asks, and only "Overwrite" replaces what it wrote.
    void aFileWrittenByAnotherIsOverwrittenOnlyAfterAsking_data()
    {
        QTest::addColumn<bool>("loaded"); // else saved here first
        QTest::addColumn<bool>("withDialog");
        QTest::addColumn<Answer>("answer");
        for (const bool loaded : {true, false}) {
            for (const bool withDialog : {true, false}) {
                for (const Answer answer : {Answer::Overwrite, Answer::Cancel})
                    QTest::addRow("%s, %s, %s", loaded ? "loaded" : "saved",
                                  withDialog ? "Save Buffer" : "Save",
                                  answer == Answer::Overwrite ? "Overwrite" : "Cancel")
                        << loaded << withDialog << answer;
            }
        }
    }
    void aFileWrittenByAnotherIsOverwrittenOnlyAfterAsking()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, withDialog);
        QFETCH(Answer, answer);
        QTemporaryDir dir;
        const QString path = dir.filePath("walk.dat");
        Rig rig;
        CurrentFiles current;
        rig.commands.setCurrentFiles(&current);
        rig.dialog.nextPath = path;
        if (loaded) {
            Rig first;
            first.dialog.nextPath = path;
            first.commands.saveBuffer();
            rig.commands.loadBuffer();
        } else {
            rig.commands.saveBuffer();
        }
        QVERIFY(rig.messenger.questions.isEmpty());
        rig.fillWork();

        // The other one saves its own work there.
        Rig other;
        other.d.store.StepCount[4] = 1;
        other.dialog.nextPath = path;
        other.commands.saveBuffer();
        const QByteArray theirs = readAll(path);
        rig.messenger.clear();
        rig.messenger.answer = answer;

        const bool saved =
            withDialog ? rig.commands.saveBuffer().succeeded() : rig.commands.saveBufferTo(path);

        QCOMPARE(rig.messenger.questions.size(), 1);
        const RecordingMessenger::Question &q = rig.messenger.questions.constFirst();
        QCOMPARE(q.title, QString("Save"));
        QCOMPARE(q.text, QString("walk.dat has changed since it was loaded or saved here: another "
                                 "window or program has written it. Overwrite it with this work, "
                                 "or cancel the save?"));
        QCOMPARE(q.buttons, (QList<Answer>{Answer::Overwrite, Answer::Cancel}));
        QCOMPARE(saved, answer == Answer::Overwrite);
        QCOMPARE(readAll(path) == theirs, answer == Answer::Cancel);
        QCOMPARE(rig.messenger.texts(),
                 answer == Answer::Overwrite ? QStringList{"Data Saved!"} : QStringList{});

        // What it wrote itself it replaces without asking again.
        rig.messenger.questions.clear();
        rig.d.store.StepCount[4] = 0;
        if (answer == Answer::Overwrite) {
            QVERIFY(rig.commands.saveBufferTo(path));
            QVERIFY(rig.messenger.questions.isEmpty());
        }
    }

    // The file the work came from, a new name: nothing to ask.
    void noQuestionForTheCurrentFileOrANewOne_data()
    {
        QTest::addColumn<bool>("buffer");
        QTest::addColumn<bool>("current");
        for (const bool buffer : {true, false}) {
            const char *kind = buffer ? "buffer" : "configuration";
            QTest::addRow("%s: the current file", kind) << buffer << true;
            QTest::addRow("%s: a new file", kind) << buffer << false;
        }
    }
    void noQuestionForTheCurrentFileOrANewOne()
    {
        QFETCH(bool, buffer);
        QFETCH(bool, current);
        QTemporaryDir dir;
        const QString path = dir.filePath(buffer ? "arm.dat" : "arm.cfg");
        Rig rig;
        rig.fillWork();
        CurrentFiles files;
        if (current) {
            QVERIFY(writeAll(path, kOldContent));
            // Named as the dialog may give it: the same file all the same.
            (buffer ? files.buffer : files.configuration) =
                dir.path() + "/./" + "arm." + (buffer ? "dat" : "cfg");
        }
        rig.commands.setCurrentFiles(&files);
        rig.dialog.nextPath = path;
        rig.messenger.yesNoAnswer = Answer::No; // a question would keep the file

        save(rig, buffer);

        QVERIFY(rig.messenger.questions.isEmpty());
        QVERIFY(readAll(path) != kOldContent);
        QCOMPARE(rig.messenger.texts(), QStringList{savedText(buffer)});
    }

    void saveToWritesThePathWithoutADialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("walk.dat");
        QVERIFY(writeAll(path, kOldContent));
        Rig rig;
        rig.fillWork();
        CurrentFiles files;
        rig.commands.setCurrentFiles(&files);
        rig.messenger.yesNoAnswer = Answer::No;

        QVERIFY(rig.commands.saveBufferTo(path));

        QVERIFY(rig.dialog.shown.isEmpty());
        QVERIFY(rig.messenger.questions.isEmpty());
        QCOMPARE(rig.d.counters.SaveBufferCounter, std::int16_t(0)); // no name was offered
        QCOMPARE(files.buffer, path);
        // What Save Buffer writes of the same work.
        Rig other;
        other.fillWork();
        other.dialog.nextPath = dir.filePath("other.dat");
        other.commands.saveBuffer();
        QCOMPARE(readAll(path), readAll(other.dialog.nextPath));
    }

    void failuresAreWarnings_data()
    {
        QTest::addColumn<int>("command"); // 0 save to, 1 Save Buffer, 2 Load Buffer, 3 Load Config
        QTest::addColumn<QString>("text");
        QTest::newRow("save to") << 0 << "Data Not Saved!";
        QTest::newRow("Save Buffer") << 1 << "Data Not Saved!";
        QTest::newRow("Load Buffer") << 2 << "Data Not Loaded!";
        QTest::newRow("Load Configuration") << 3 << "Configuration Not Loaded!";
    }
    void failuresAreWarnings()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString missing = dir.filePath("no-such-folder/walk.dat");
        Rig rig;
        rig.dialog.nextPath = missing;
        switch (command) {
        case 0:
            QVERIFY(!rig.commands.saveBufferTo(missing));
            break;
        case 1:
            rig.commands.saveBuffer();
            break;
        case 2:
            rig.commands.loadBuffer();
            break;
        default:
            rig.commands.loadConfig();
        }
        QCOMPARE(rig.messenger.messages.size(), 1);
        QVERIFY2(rig.messenger.messages[0].text.startsWith(text),
                 qPrintable(rig.messenger.messages[0].text));
        QVERIFY(rig.messenger.messages[0].warning);
    }

    void recentFilesNewestFirstAtMostEight()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
        FileLocations locations(&settings);
        QStringList expected;
        for (int i = 0; i < 10; ++i) {
            const QString path = dir.filePath(QString("walk%1.dat").arg(i));
            locations.remember(FileLocations::Kind::Buffer, path);
            expected.prepend(path);
        }
        // Configuration files are no buffer files.
        locations.remember(FileLocations::Kind::Configuration, dir.filePath("arm.cfg"));
        expected = expected.mid(0, 8);
        QCOMPARE(locations.recentFiles(), expected);

        // Used again, a file moves to the front, once.
        locations.remember(FileLocations::Kind::Buffer, dir.filePath("walk4.dat"));
        expected.removeAll(dir.filePath("walk4.dat"));
        expected.prepend(dir.filePath("walk4.dat"));
        QCOMPARE(locations.recentFiles(), expected);

        locations.forgetRecent(dir.filePath("walk7.dat"));
        expected.removeAll(dir.filePath("walk7.dat"));
        QCOMPARE(locations.recentFiles(), expected);

        // The next run of the program finds the list in the settings.
        settings.sync();
        QSettings again(dir.filePath("settings.ini"), QSettings::IniFormat);
        QCOMPARE(FileLocations(&again).recentFiles(), expected);
        // Without settings the list lasts as long as the object.
        FileLocations memory;
        QVERIFY(memory.recentFiles().isEmpty());
        memory.remember(FileLocations::Kind::Buffer, dir.filePath("a.dat"));
        QCOMPARE(memory.recentFiles(), QStringList{dir.filePath("a.dat")});
    }
};

QTEST_GUILESS_MAIN(TestReplacingFiles)
#include "tst_replacingfiles.moc"
