// The bash completion installed with servo-sequencer-cli, run by bash itself:
// it offers the program's own commands (those its --help lists), each
// command's options, and the values an option takes.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The completion script is taken from the source tree, so an installed copy plays no part in the
// result.
const QString kCompletion =
    QStringLiteral(SERVO_TEST_SOURCE_DIR "/../desktop/bash-completion/servo-sequencer-cli");
const QString kProgram = QStringLiteral(SERVO_TEST_BUILD_DIR "/../servo-sequencer-cli");

} // namespace

// Stands in for an interactive shell: complete() sets the variables bash would set on a Tab press,
// calls the completion function and reads back its answer.
class TestCompletion : public QObject {
    Q_OBJECT

    QString m_bash;
    QTemporaryDir m_empty; // the completion's file names come from here: none

    // What completing the last of `words` offers, sorted.
    QStringList complete(const QStringList &words)
    {
        // Quoting keeps an empty last word as a word of its own, which is how "nothing typed yet"
        // is expressed. The words themselves must not contain a single quote.
        QString quoted;
        for (const QString &word : words)
            quoted += QStringLiteral(" '%1'").arg(word);
        // For "servo-sequencer-cli", "pr" this sets COMP_WORDS to both words and COMP_CWORD to 1,
        // the index of the word being completed. The function leaves its offers in COMPREPLY,
        // printed one to a line.
        const QString script =
            QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; "
                           "_servo_sequencer_cli; printf '%s\\n' \"${COMPREPLY[@]}\"")
                .arg(kCompletion, quoted)
                .arg(words.size() - 1);
        QProcess bash;
        bash.setWorkingDirectory(m_empty.path());
        bash.start(m_bash, {"-c", script});
        // The error text is returned as the only offer, so the failing comparison shows what bash
        // said.
        if (!bash.waitForFinished(10000) || bash.exitCode() != 0)
            return {QStringLiteral("bash failed: ") +
                    QString::fromLocal8Bit(bash.readAllStandardError())};
        // With no offers printf still prints one newline; skipping empty parts turns that into an
        // empty list.
        QStringList offered =
            QString::fromLocal8Bit(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The order is that of plain string comparison, and expected lists must follow it: "1",
        // "10", "11".
        offered.sort();
        return offered;
    }

private Q_SLOTS:
    // A skip in here skips every test of the class, as none can run without bash.
    void initTestCase()
    {
        m_bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        if (m_bash.isEmpty())
            QSKIP("no bash");
        QVERIFY(m_empty.isValid());
    }

    // The commands are those the program itself knows.
    void commandsAreTheProgramsOwn()
    {
        if (!QFileInfo(kProgram).isExecutable())
            QSKIP("servo-sequencer-cli is not built");
        QProcess program;
        program.start(kProgram, {"--help"});
        QVERIFY(program.waitForFinished(30000));
        const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
        // Cuts out the text between the "Commands:" heading and the next blank line.
        const QString block = help.section(QStringLiteral("Commands:\n"), 1).section("\n\n", 0, 0);
        QStringList commands;
        // A command line is indented by exactly two spaces; the first word after them is the name.
        static const QRegularExpression name(QStringLiteral("^  (\\S+)"));
        for (const QString &line : block.split('\n'))
            commands << name.match(line).captured(1);
        // Guards the parsing of the help text. Adding or removing a command means changing this
        // number as well as the completion.
        QCOMPARE(commands.size(), 11);
        // Offered in the first place beside the commands, but not listed in that block of the
        // help.
        commands << "--help"
                 << "--version";
        commands.sort();
        QCOMPARE(complete({"servo-sequencer-cli", ""}), commands);
    }

    void completions_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("a command")
            << QStringList{"servo-sequencer-cli", "pr"} << QStringList{"program"};
        // An option ahead of the command must not be taken for the command itself.
        QTest::newRow("after a flag")
            << QStringList{"servo-sequencer-cli", "--json", "e"} << QStringList{"erase", "export"};
        QTest::newRow("options of read")
            << QStringList{"servo-sequencer-cli", "read", "out.dat", "--"}
            << QStringList{"--config", "--help", "--json", "--port", "--quiet", "--timeout"};
        QTest::newRow("options of pose")
            << QStringList{"servo-sequencer-cli", "pose", "--"}
            << QStringList{"--help", "--json", "--port", "--quiet", "--raw"};
        QTest::newRow("options of program")
            << QStringList{"servo-sequencer-cli", "program", "walk.dat", "--"}
            << QStringList{"--help", "--json", "--no-verify", "--port", "--quiet", "--timeout"};
        QTest::newRow("options of check")
            << QStringList{"servo-sequencer-cli", "check", "--s"} << QStringList{"--servo-speed"};
        QTest::newRow("port entries")
            << QStringList{"servo-sequencer-cli", "erase", "--port", "Comm"}
            << QStringList{"Comm1", "Comm2", "Comm3", "Comm4", "Comm5", "Comm6", "Comm7", "Comm8"};
        // An empty word after an option that takes a value brings up all its values.
        QTest::newRow("formats") << QStringList{"servo-sequencer-cli", "export", "a.dat",
                                                "--format", ""}
                                 << QStringList{"csv", "json"};
        QTest::newRow("options of motion-from-sound")
            << QStringList{"servo-sequencer-cli", "motion-from-sound", "show.dat", "--"}
            << QStringList{"--attack",  "--audio",    "--band",        "--channel",  "--closed",
                           "--help",    "--json",     "--open",        "--output",   "--quiet",
                           "--release", "--sequence", "--servo-speed", "--tolerance"};
        // The values are matched as text, so "1" brings up 10 and 11 as well.
        QTest::newRow("channels") << QStringList{"servo-sequencer-cli", "motion-from-sound",
                                                 "--channel", "1"}
                                  << QStringList{"1", "10", "11"};
        QTest::newRow("sequences") << QStringList{"servo-sequencer-cli", "play", "1"}
                                   << QStringList{"1", "10", "11", "12", "13", "14", "15"};
    }

    void completions()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        QCOMPARE(complete(words), offered);
    }
};

// QProcess gets a core application object; no display is needed.
QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
