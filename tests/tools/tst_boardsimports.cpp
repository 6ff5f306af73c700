// Where the virtual board appears: its pseudo-terminal and its link in the port
// directory.

#include "board-sim/BoardSimulator.h"
#include "board-sim/PortDirectory.h"
#include "link/PortMap.h"
#include "support/SerialPeer.h"
#include "support/TempRuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace seq::sim;

class TestBoardSimPorts : public QObject {
    Q_OBJECT

    std::unique_ptr<seq::test::TempRuntimeDir> m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = std::make_unique<seq::test::TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
    }

    void cleanup() { QDir(portDirectory()).removeRecursively(); }

    void linkComesAndGoesWithTheBoard()
    {
        QCOMPARE(BoardSimulator::portDirectory(), m_runtime->path() + "/servo-sequencer/ports");
        QString link;
        {
            BoardSimulator board;
            QVERIFY2(board.start(), qPrintable(board.errorString()));
            link = board.linkPath();
            QCOMPARE(QFileInfo(link).absolutePath(), portDirectory());
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(QFileInfo(link).symLinkTarget(), board.devicePath());
            QVERIFY(board.devicePath().startsWith("/dev/pts/"));
            QCOMPARE(portLinks(), QStringList{QFileInfo(link).fileName()});
            QVERIFY(QFileInfo(link).fileName().startsWith("board-"));
        }
        QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
        QVERIFY(portLinks().isEmpty());
    }

    // The folders a board creates are the user's alone, whatever the umask.
    void thePortDirectoryIsCreatedForTheOwnerAlone()
    {
        QDir(m_runtime->path() + "/servo-sequencer").removeRecursively();
        const mode_t oldMask = ::umask(022);
        BoardSimulator board;
        const bool started = board.start();
        ::umask(oldMask);
        QVERIFY2(started, qPrintable(board.errorString()));
        const auto modeOf = [](const QString &path) {
            // Owner, group and others; the "user" flags repeat one of them.
            return QFileInfo(path).permissions() &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QCOMPARE(modeOf(portDirectory()), ownerOnly);
        QCOMPARE(modeOf(m_runtime->path() + "/servo-sequencer"), ownerOnly);
    }

    // With no usable runtime location there is no port directory: the board
    // does not start, says why, and makes no folder anywhere else.
    void withoutARuntimeLocationTheBoardDoesNotStart()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        // Where the fallback runtime folder would go cannot be written to.
        qputenv("TMPDIR", (scratch.path() + "/missing/tmp").toLocal8Bit());
        const auto atRoot = [] {
            return QDir("/").entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot);
        };
        const QStringList rootBefore = atRoot();
        const QString folder = portDirectory();
        BoardSimulator board;
        const bool started = board.start();
        qputenv("XDG_RUNTIME_DIR", runtime);
        if (hadTmp)
            qputenv("TMPDIR", tmp);
        else
            qunsetenv("TMPDIR");

        QCOMPARE(folder, QString());
        QVERIFY(!started);
        QVERIFY2(board.errorString().contains("runtime folder"), qPrintable(board.errorString()));
        QVERIFY(!board.isOpen());
        QCOMPARE(atRoot(), rootBefore);
        QVERIFY(!QFileInfo::exists(scratch.path() + "/missing"));
    }

    void linksAreRankedByName()
    {
        BoardOptions options;
        options.linkName = "beta";
        BoardSimulator beta(options);
        options.linkName = "alpha";
        BoardSimulator alpha(options);
        BoardSimulator unnamed;
        QVERIFY(beta.start() && alpha.start() && unnamed.start());
        const QString unnamedName = QFileInfo(unnamed.linkPath()).fileName();
        QCOMPARE(portLinks(), (QStringList{"alpha", "beta", unnamedName}));
        QCOMPARE(portRank("alpha"), 1);
        QCOMPARE(portRank("beta"), 2);
        QCOMPARE(portRank(unnamedName), 3);
        QCOMPARE(portRank("gamma"), 0);
    }

    void unnamedBoardsGetNamesOfTheirOwn()
    {
        BoardSimulator first;
        BoardSimulator second;
        QVERIFY(first.start() && second.start());
        QVERIFY(first.linkPath() != second.linkPath());
        QVERIFY(first.devicePath() != second.devicePath());
        QCOMPARE(portLinks().size(), 2);
    }

    // Boards that run, by the names of their links (a "-" marks one whose
    // device is gone); the board started now comes after every one that runs.
    void aBoardStartedLaterComesAfterTheRunningOnes_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QString>("expected"); // the new board's link
        QTest::newRow("none") << QStringList{} << "board-000001-";
        QTest::newRow("one") << QStringList{"board-000001-4000"} << "board-000002-";
        // Its number sorts after a process number of fewer digits.
        QTest::newRow("a high number") << QStringList{"board-999998-7"} << "board-999999-";
        QTest::newRow("the highest counts")
            << QStringList{"board-000041-2", "board-000003-9"} << "board-000042-";
        QTest::newRow("a killed board takes no number")
            << QStringList{"board-000002-5", "-board-000900-6"} << "board-000003-";
        QTest::newRow("other names")
            << QStringList{"alpha", "board-x", "board-12-3"} << "board-000001-";
    }
    void aBoardStartedLaterComesAfterTheRunningOnes()
    {
        QFETCH(QStringList, running);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(portDirectory()));
        std::vector<std::unique_ptr<BoardSimulator>> boards;
        for (const QString &name : running) {
            if (name.startsWith('-')) {
                QVERIFY(
                    QFile::link("/dev/pts/no-such-terminal", portDirectory() + "/" + name.mid(1)));
                continue;
            }
            BoardOptions options;
            options.linkName = name;
            boards.push_back(std::make_unique<BoardSimulator>(options));
            QVERIFY(boards.back()->start());
        }
        BoardSimulator later;
        QVERIFY(later.start());
        const QString name = QFileInfo(later.linkPath()).fileName();
        QCOMPARE(name, expected + QString::number(QCoreApplication::applicationPid()));
        if (expected != "board-000001-" || running.isEmpty())
            QCOMPARE(portRank(name), int(portLinks().size()));
        // The editor's entries follow the same order.
        QCOMPARE(seq::deviceForPort(portRank(name)), later.linkPath());
    }

    void staleLinksAreSweptAway()
    {
        QVERIFY(QDir().mkpath(portDirectory()));
        QVERIFY(QFile::link("/dev/pts/no-such-terminal", portDirectory() + "/old"));
        BoardSimulator board;
        QVERIFY(board.start());
        QCOMPARE(portLinks(), QStringList{QFileInfo(board.linkPath()).fileName()});
    }

    // A link that goes stale while a board runs takes no place in the
    // ranking, as the editor takes none for it.
    void linksThatWentStaleAreNotRanked()
    {
        BoardOptions options;
        options.linkName = "mine";
        BoardSimulator board(options);
        QVERIFY(board.start());
        QVERIFY(QFile::link("/dev/pts/no-such-terminal", portDirectory() + "/a-killed"));
        QCOMPARE(portLinks(), QStringList{"mine"});
        QCOMPARE(portRank("mine"), 1);
        QCOMPARE(portRank("a-killed"), 0);
    }

    void aTakenOverLinkStaysWithItsNewBoard()
    {
        BoardOptions options;
        options.linkName = "bench";
        auto first = std::make_unique<BoardSimulator>(options);
        BoardSimulator second(options);
        QVERIFY(first->start() && second.start());
        QCOMPARE(QFileInfo(second.linkPath()).symLinkTarget(), second.devicePath());
        first.reset();
        QCOMPARE(QFileInfo(second.linkPath()).symLinkTarget(), second.devicePath());
    }

    void aNameThatIsNoLinkIsRefused()
    {
        QVERIFY(QDir().mkpath(portDirectory()));
        QFile file(portDirectory() + "/taken");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        BoardOptions options;
        options.linkName = "taken";
        BoardSimulator board(options);
        QVERIFY(!board.start());
        QVERIFY(!board.errorString().isEmpty());
        QVERIFY(!board.isOpen());
        QVERIFY(QFileInfo(file.fileName()).isFile());
    }

    void withoutALinkTheDeviceStillAnswers()
    {
        BoardOptions options;
        options.registerLink = false;
        BoardSimulator board(options);
        QVERIFY(board.start());
        QVERIFY(board.linkPath().isEmpty());
        QVERIFY(portLinks().isEmpty());
        seq::test::SerialPeer pc;
        QVERIFY(pc.open(board.devicePath()));
        pc.send(QByteArray(1, '\x07'));
        QCOMPARE(pc.take(1), QByteArray(1, '\xFF'));
    }

    // A client that leaves the terminal as it finds it gets no line editing and
    // no echo: the board sees exactly the bytes written, the client gets the
    // answer without a line end, and the answer is not echoed back to the board.
    void bothEndsAreRawFromTheStart()
    {
        BoardSimulator board;
        QVERIFY(board.start());
        const int fd = ::open(qPrintable(board.devicePath()), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        const QByteArray written("\x0d\x0a\x03\x7f\x07", 5);
        QCOMPARE(::write(fd, written.constData(), size_t(written.size())), ssize_t(written.size()));
        QByteArray answer;
        QTRY_VERIFY([&] {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                answer.append(buffer, n);
            return !answer.isEmpty();
        }());
        QCOMPARE(answer, QByteArray(1, '\xFF'));
        // An echo of the answer would reach the board before this byte.
        QCOMPARE(::write(fd, "\x04", 1), ssize_t(1));
        QTRY_COMPARE(board.receivedBytes().size(), written.size() + 1);
        ::close(fd);
        QCOMPARE(board.receivedBytes(), written + "\x04");
    }
};

QTEST_GUILESS_MAIN(TestBoardSimPorts)
#include "tst_boardsimports.moc"
