// What the file commands return and tell: each outcome and the message the
// window shows for it, and the outcome each command returns for a file that
// loads, one that is missing, one that does not parse and a cancelled dialog.

#include "files/FileOutcome.h"
#include "files/FileTexts.h"
#include "support/FilesRig.h"

#include <QTemporaryDir>
#include <QTest>

using namespace seq;
using namespace seq::test;
using Kind = FileOutcome::Kind;
using Subject = FileOutcome::Subject;

// Checks the outcome of a file command from both ends. windowWords builds outcomes by hand and
// compares the title, text and flags derived from them, while returned runs real commands on a Rig
// and checks that the returned outcome agrees with what the messenger received. Both are driven by
// data rows, and the enums used as columns are declared as metatypes so that Qt Test can store and
// fetch them. In returned, the path placed in the dialog decides whether a command succeeds, fails
// or is cancelled.
Q_DECLARE_METATYPE(seq::FileOutcome::Kind)
Q_DECLARE_METATYPE(seq::FileOutcome::Subject)

namespace {

// Lets a data row name the command to run, since the row is built before the Rig it runs on
// exists.
enum class Command { SaveBuffer, LoadBuffer, SaveConfig, LoadConfig };

// The last enumerator leaves the switch and is handled by the final return, so every path returns
// a value. With no default label, a compiler can still warn when a new enumerator has no case.
FileOutcome run(Rig &rig, Command command)
{
    switch (command) {
    case Command::SaveBuffer:
        return rig.commands.saveBuffer();
    case Command::LoadBuffer:
        return rig.commands.loadBuffer();
    case Command::SaveConfig:
        return rig.commands.saveConfig();
    case Command::LoadConfig:
        break;
    }
    return rig.commands.loadConfig();
}

} // namespace

// The macro specializes a Qt template and so has to stand outside the unnamed namespace. It also
// has to come before the first use of Command as a column type.
Q_DECLARE_METATYPE(Command)

class TestFileOutcomes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowWords_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Subject>("subject");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message"); // empty: nothing is told
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("warned");

        QTest::newRow("data saved") << Kind::Saved << Subject::Data << QString() << "Save"
                                    << "Data Saved!" << true << false;
        QTest::newRow("configuration saved")
            << Kind::Saved << Subject::Configuration << QString() << "Save"
            << "Configuration Saved!" << true << false;
        QTest::newRow("data loaded") << Kind::Loaded << Subject::Data << QString() << "Load"
                                     << "Data Loaded!" << true << false;
        QTest::newRow("configuration loaded")
            << Kind::Loaded << Subject::Configuration << QString() << "Load"
            << "Configuration Loaded!" << true << false;
        // A reason is put on a line of its own after the fixed sentence, and the outcome counts as
        // a warning.
        QTest::newRow("data not saved")
            << Kind::NotSaved << Subject::Data << "No space left on device"
            << "Save"
            << "Data Not Saved!\nNo space left on device" << false << true;
        QTest::newRow("configuration not saved")
            << Kind::NotSaved << Subject::Configuration << "Permission denied"
            << "Save"
            << "Configuration Not Saved!\nPermission denied" << false << true;
        QTest::newRow("data not loaded")
            << Kind::NotLoaded << Subject::Data << "No such file or directory"
            << "Load"
            << "Data Not Loaded!\nNo such file or directory" << false << true;
        // A format error has its own wording and no reason, so the message ends without a line
        // break.
        QTest::newRow("configuration format error")
            << Kind::FormatError << Subject::Configuration << QString() << "Load"
            << "Format Error! Configuration Not Loaded!" << false << true;
        QTest::newRow("data format error")
            << Kind::FormatError << Subject::Data << QString() << "Load"
            << "Format Error! Data Not Loaded!" << false << true;
        // Cancelling is neither a success nor a failure: both flags are false, so one can't be
        // computed as the opposite of the other.
        QTest::newRow("cancelled") << Kind::Cancelled << Subject::Data << QString() << "Load"
                                   << QString() << false << false;
    }

    void windowWords()
    {
        QFETCH(Kind, kind);
        QFETCH(Subject, subject);
        QFETCH(QString, reason);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, succeeded);
        QFETCH(bool, warned);
        const FileOutcome outcome{kind, subject, reason};
        QCOMPARE(filetext::message(outcome), message);
        // With no message there is no window to carry a title, so the title in the cancelled row
        // is not compared.
        if (!message.isEmpty())
            QCOMPARE(filetext::title(outcome), title);
        QCOMPARE(outcome.succeeded(), succeeded);
        QCOMPARE(outcome.failed(), warned);
    }

    void returned_data()
    {
        QTest::addColumn<Command>("command");
        // Saves also use "new", a name in the temporary folder that exists. The word is turned
        // into a path in returned, where that folder is known.
        QTest::addColumn<QString>("file"); // "" cancel, "good", "missing", "garbage"
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Subject>("subject");

        QTest::newRow("save buffer")
            << Command::SaveBuffer << "new" << Kind::Saved << Subject::Data;
        // "missing" lies in a folder that is not there, so a save can't create it and a load can't
        // find it. One word thus serves NotSaved and NotLoaded.
        QTest::newRow("save buffer into a missing folder")
            << Command::SaveBuffer << "missing" << Kind::NotSaved << Subject::Data;
        QTest::newRow("save buffer cancelled")
            << Command::SaveBuffer << "" << Kind::Cancelled << Subject::Data;
        QTest::newRow("save configuration")
            << Command::SaveConfig << "new" << Kind::Saved << Subject::Configuration;
        QTest::newRow("save configuration cancelled")
            << Command::SaveConfig << "" << Kind::Cancelled << Subject::Configuration;
        QTest::newRow("load buffer")
            << Command::LoadBuffer << "good" << Kind::Loaded << Subject::Data;
        QTest::newRow("load missing buffer")
            << Command::LoadBuffer << "missing" << Kind::NotLoaded << Subject::Data;
        QTest::newRow("load garbage as buffer")
            << Command::LoadBuffer << "garbage" << Kind::FormatError << Subject::Data;
        QTest::newRow("load buffer cancelled")
            << Command::LoadBuffer << "" << Kind::Cancelled << Subject::Data;
        QTest::newRow("load configuration")
            << Command::LoadConfig << "good" << Kind::Loaded << Subject::Configuration;
        QTest::newRow("load garbage as configuration")
            << Command::LoadConfig << "garbage" << Kind::FormatError << Subject::Configuration;
        QTest::newRow("load configuration cancelled")
            << Command::LoadConfig << "" << Kind::Cancelled << Subject::Configuration;
    }

    // The command returns what it told, and told it in the outcome's words.
    void returned()
    {
        QFETCH(Command, command);
        QFETCH(QString, file);
        QFETCH(Kind, kind);
        QFETCH(Subject, subject);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const bool buffer = command == Command::SaveBuffer || command == Command::LoadBuffer;
        const QString good = dir.filePath(buffer ? "good.dat" : "good.cfg");
        {
            // A Rig of its own writes the good file, so its "Saved" message is not counted among
            // those of the command under test. Saving with the program itself keeps the file in
            // step with the format the load expects.
            Rig writer;
            writer.fillWork();
            writer.dialog.nextPath = good;
            QVERIFY(
                (buffer ? writer.commands.saveBuffer() : writer.commands.saveConfig()).succeeded());
        }
        QFile garbage(dir.filePath("garbage"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a file of the program\r\n");
        // Closing flushes the buffered text; otherwise a load could find an empty file.
        garbage.close();

        Rig rig;
        // For an empty word no branch applies and nextPath keeps its initial value, which the
        // dialog reports as cancelled.
        if (file == "new")
            rig.dialog.nextPath = dir.filePath("new");
        else if (file == "good")
            rig.dialog.nextPath = good;
        else if (file == "missing")
            rig.dialog.nextPath = dir.filePath("no folder/missing");
        else if (file == "garbage")
            rig.dialog.nextPath = garbage.fileName();

        const FileOutcome outcome = run(rig, command);

        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.subject, subject);
        // A cancelled command tells nothing, and the return keeps the checks below from indexing
        // an empty list.
        if (kind == Kind::Cancelled) {
            QVERIFY(rig.messenger.messages.isEmpty());
            return;
        }
        // The count is checked first because a failed QCOMPARE leaves the function, which protects
        // the accesses to element 0.
        QCOMPARE(rig.messenger.messages.size(), 1);
        QCOMPARE(rig.messenger.messages[0].title, filetext::title(outcome));
        QCOMPARE(rig.messenger.messages[0].text, filetext::message(outcome));
        QCOMPARE(rig.messenger.messages[0].warning, outcome.failed());
        // Both sides are true for Saved, Loaded and FormatError, and both false for NotSaved and
        // NotLoaded. A reason is thus required for those two and forbidden for the others.
        QCOMPARE(outcome.reason.isEmpty(), kind != Kind::NotSaved && kind != Kind::NotLoaded);
        // A format error explains itself through the fault in failure instead of through a reason
        // text.
        if (kind == Kind::FormatError)
            QVERIFY(outcome.failure.fault != files::Fault::None);
    }
};

QTEST_GUILESS_MAIN(TestFileOutcomes)
#include "tst_fileoutcomes.moc"
