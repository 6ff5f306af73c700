// The Debian package as a user's system gets it: built from this build with
// cpack, it carries the copyright file, the changelog of this version, a
// manual page for each program that describes every command and option the
// program offers, and the software centre's entry; lintian and appstreamcli
// (where they are installed) find nothing to complain about.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kBuildDir = QStringLiteral(SERVO_TEST_BUILD_DIR "/..");
const QString kDocDir = QStringLiteral("usr/share/doc/servo-sequencer/");

// The default exit code of -1 stands for a program that did not start, did not finish in time or
// crashed, so a test for 0 covers these cases too.
struct Run {
    int exitCode = -1;
    QString output; // standard output and standard error
};

// Runs a program to its end and gathers all it prints. On a timeout or a failed start the result
// is a default Run, with its output empty.
Run run(const QString &program, const QStringList &arguments, int timeoutMs = 120000)
{
    QProcess process;
    // Merging the channels keeps error messages in the output, which the tests print when a check
    // fails.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return {};
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into
    // -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// The text of a gzip-compressed file.
QString gunzip(const QString &path)
{
    // The -c option writes to standard output and leaves the unpacked package file as it is. The
    // exit code is dropped: callers notice a failure because the text lacks what they look for.
    return run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}).output;
}

// A manual page as the reader sees its words: "\-\-port" is "--port".
QString pageWords(const QString &page)
{
    return QString(page).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

// Collects each long option once, in the order of first appearance. The name ends at the first
// character that is neither a lower-case letter nor a hyphen, so "--no-verify" is kept whole and
// "--port=NAME" would give "--port".
QStringList longOptions(const QString &help)
{
    static const QRegularExpression option(QStringLiteral("(--[a-z][a-z-]*)"));
    QStringList options;
    for (auto it = option.globalMatch(help); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!options.contains(name))
            options << name;
    }
    return options;
}

} // namespace

// The package is built and unpacked once, in initTestCase, and the tests after it only read the
// result: lintian takes the .deb itself, the others the tree under m_root. The help texts come
// from the programs in the build directory and are compared with the manual pages in the package.
// The temporary directory holds both package and tree and goes away with the test object.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root; // the package's files, unpacked

    QString unpacked(const QString &path) const { return m_root + '/' + path; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The -B option sends the package to the temporary directory, so the build tree gets no
        // .deb that a later run could pick up.
        const Run cpack =
            run(QStringLiteral(SERVO_CPACK),
                {"-G", "DEB", "--config", kBuildDir + "/CPackConfig.cmake", "-B", m_dir.path()});
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
        // The file name is found by pattern, as the test does not fix how cpack forms it. Exactly
        // one match is required, so that first() below is the package just built.
        const QStringList debs = QDir(m_dir.path()).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = m_dir.filePath(debs.first());
        m_root = m_dir.filePath("root");
        // Extracting with -x only unpacks the files: nothing is installed, no maintainer script
        // runs and no root rights are needed.
        const Run unpack = run(QStringLiteral("dpkg-deb"), {"-x", m_deb, m_root});
        QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
    }

    void carriesItsDocuments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("copyright") << kDocDir + "copyright";
        QTest::newRow("changelog") << kDocDir + "changelog.gz";
        QTest::newRow("user guide") << kDocDir + "USER-GUIDE.md";
        QTest::newRow("user guide's picture") << kDocDir + "motion-to-sound.png";
        QTest::newRow("editor page") << "usr/share/man/man1/servo-sequencer.1.gz";
        QTest::newRow("command line page") << "usr/share/man/man1/servo-sequencer-cli.1.gz";
        QTest::newRow("board page") << "usr/share/man/man1/servo-board-sim.1.gz";
        QTest::newRow("metainfo") << "usr/share/metainfo/org.example.servo_sequencer.metainfo.xml";
    }

    void carriesItsDocuments()
    {
        QFETCH(QString, path);
        QVERIFY2(QFile::exists(unpacked(path)), qPrintable(path));
    }

    // A machine-readable copyright file that names the licence of LICENSE.
    void copyrightNamesTheLicence()
    {
        QFile file(unpacked(kDocDir + "copyright"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString copyright = QString::fromUtf8(file.readAll());
        QVERIFY(copyright.startsWith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        // The newline in front ties the field to the start of a line, so the same words within
        // running text do not count.
        QVERIFY(copyright.contains("\nLicense: GPL-3+\n"));
        QVERIFY(copyright.contains("either version 3 of the License, or\n (at your option) any "
                                   "later version."));

        QFile licence(QStringLiteral(SERVO_TEST_SOURCE_DIR "/../LICENSE"));
        QVERIFY(licence.open(QIODevice::ReadOnly));
        // The two calls read successive lines, so their order matters; trimming removes the
        // centring of the headings.
        QVERIFY(licence.readLine().trimmed() == "GNU GENERAL PUBLIC LICENSE");
        QVERIFY(licence.readLine().trimmed() == "Version 3, 29 June 2007");
    }

    // The newest entry of the changelog is the version being packaged.
    void changelogNamesThisVersion()
    {
        const QString changelog = gunzip(unpacked(kDocDir + "changelog.gz"));
        const QString first = changelog.section('\n', 0, 0);
        // SERVO_VERSION is compiled in and the whole line is compared, so a new version needs its
        // own changelog entry at the top before this passes.
        QCOMPARE(first, QString("servo-sequencer (" SERVO_VERSION ") unstable; urgency=medium"));
    }

    // Each page names the version, and every command and long option that
    // the program's own --help lists.
    void manPagesDescribeEveryOption_data()
    {
        // The commands column is empty for programs without subcommands; the command loop then
        // does nothing and only the main help is checked.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("editor") << "servo-sequencer"
                                << "servo-sequencer" << QStringList();
        QTest::newRow("board") << "servo-board-sim"
                               << "tools/board-sim/servo-board-sim" << QStringList();
        QTest::newRow("command line")
            << "servo-sequencer-cli"
            << "servo-sequencer-cli"
            << QStringList{"list-ports", "program", "read",  "erase",  "play",
                           "stop",       "pose",    "check", "export", "import"};
    }

    void manPagesDescribeEveryOption()
    {
        QFETCH(QString, page);
        QFETCH(QString, program);
        QFETCH(QStringList, commands);
        const QString text = pageWords(gunzip(unpacked("usr/share/man/man1/" + page + ".1.gz")));
        QVERIFY(text.startsWith(".TH " + page.toUpper() + " 1 "));
        QVERIFY(text.contains("\"Servo Sequencer " SERVO_VERSION "\""));

        const QString path = kBuildDir + '/' + program;
        const Run help = run(path, {"--help"}, 30000);
        QVERIFY2(help.exitCode == 0, qPrintable(help.output));
        QStringList missing;
        for (const QString &command : commands) {
            // The two spaces on either side pick out an entry of the command list rather than the
            // same word in a sentence. This fails at once, because a command missing from the help
            // means the table above is out of date.
            QVERIFY2(help.output.contains("  " + command + "  "), qPrintable(command));
            // A command may be set in the page in either of two ways: bold alone, or bold with its
            // arguments in italics, where the quoted text starts with the command.
            if (!text.contains(".B " + command) && !text.contains(".BI \"" + command))
                missing << command;
            // Each command has options of its own that the main help need not list, so its help is
            // asked for separately and gaps are recorded as "command --option".
            const Run commandHelp = run(path, {command, "--help"}, 30000);
            QVERIFY2(commandHelp.exitCode == 0, qPrintable(commandHelp.output));
            for (const QString &option : longOptions(commandHelp.output)) {
                if (!text.contains(option))
                    missing << command + ' ' + option;
            }
        }
        for (const QString &option : longOptions(help.output)) {
            if (!text.contains(option))
                missing << option;
        }
        // Gaps are collected rather than failing at the first one, so a single run names
        // everything the page still lacks.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void lintianFindsNothing()
    {
        const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
        if (lintian.isEmpty())
            QSKIP("lintian is not installed (scripts/setup installs it)");
        const Run result = run(lintian, {m_deb}, 240000);
        QStringList findings;
        // Only errors and warnings count as findings; lines of other kinds are passed over. The
        // exit code is checked after them, so the findings are shown first if there are some.
        for (const QString &line : result.output.split('\n')) {
            if (line.startsWith("E:") || line.startsWith("W:"))
                findings << line;
        }
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }

    // The metainfo file and the launcher entry it names, as installed.
    void metainfoIsValid()
    {
        const QString appstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (appstreamcli.isEmpty())
            QSKIP("appstreamcli is not installed (scripts/setup installs it)");
        // The whole unpacked tree is validated, so that the launcher entry can be looked up along
        // with the metainfo. The --no-net option keeps the result independent of a network
        // connection.
        const Run result =
            run(appstreamcli, {"validate-tree", "--no-net", "--pedantic", m_root}, 60000);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(!result.output.contains(
                     QRegularExpression("^\\s*[EWIP]: ", QRegularExpression::MultilineOption)),
                 qPrintable(result.output));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
