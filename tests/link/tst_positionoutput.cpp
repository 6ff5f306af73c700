// Live positions in real time: what the port reports as unsent, positions
// held while the line is busy and replaced by newer ones, commands that
// never overtake or drop them, against a terminal and the paced virtual board.

#include "link/Commands.h"
#include "link/Link.h"
#include "link/MsComm.h"
#include "support/BoardFixture.h"
#include "support/CpuPressure.h"
#include "support/LinkOnBoard.h"
#include "support/PtyPort.h"
#include "support/RecordingSeams.h"
#include "support/WireStream.h"
#include "support/WriteLog.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

using namespace seq;
using seq::test::channelOfCode;
using seq::test::parseWire;
using seq::test::PtyPort;
using seq::test::RecordingMessenger;
using seq::test::stepOfTagged;
using seq::test::taggedStep;
using seq::test::WireStream;
using seq::test::WriteLog;

namespace {

constexpr int kWaitMs = 20000;
// On a loaded machine (CpuPressure::kLoaded) the steps' timer comes late and
// bunches up, and how many steps behind the line is and how much is still to
// come at the stop measure the machine; they are reported, not held.
constexpr double kLoadedPressure = seq::test::CpuPressure::kLoaded;

using Positions = std::array<std::uint8_t, kChannels>;

} // namespace

class TestPositionOutput : public QObject {
    Q_OBJECT

private:
#ifdef SERVO_HAVE_BOARD_SIM
    std::unique_ptr<seq::test::LinkOnBoard> rig;
    seq::test::BoardFixture *fixture = nullptr;
    RecordingMessenger *messenger = nullptr;
    Link *link = nullptr;

    void startBoard(bool paced)
    {
        rig = std::make_unique<seq::test::LinkOnBoard>();
        QVERIFY(rig->start(paced));
        fixture = &rig->fixture();
        messenger = &rig->messenger();
        link = &rig->link();
    }

    void waitForBoard(const Positions &expected)
    {
        QTRY_VERIFY_WITH_TIMEOUT(fixture->board().positions() == expected, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(rig->lineDrained(), kWaitMs);
    }
#endif

private Q_SLOTS:
    void cleanup()
    {
#ifdef SERVO_HAVE_BOARD_SIM
        rig.reset(); // the pointers into it are set anew by startBoard
#endif
    }

    void characterTimeOfTheLine_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<qint64>("ns");
        QTest::newRow("9600 8N2") << "9600,N,8,2" << qint64(11 * 1'000'000'000LL / 9600);
        QTest::newRow("9600 8N1") << "9600,N,8,1" << qint64(10 * 1'000'000'000LL / 9600);
        QTest::newRow("19200 7E1") << "19200,E,7,1" << qint64(10 * 1'000'000'000LL / 19200);
        QTest::newRow("1200 5N1.5") << "1200,N,5,1.5" << qint64(7.5 * 1'000'000'000LL / 1200);
    }

    void characterTimeOfTheLine()
    {
        QFETCH(QString, settings);
        QFETCH(qint64, ns);
        PtyPort fx;
        QVERIFY(fx.isValid());
        MsComm &port = fx.port();
        QVERIFY(port.setSettings(settings));
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(port.characterTimeNs(), ns);
    }

    // Qt's own buffer counts as unsent until the device takes it.
    void outBufferCountsWhatTheDeviceHasNotTaken()
    {
        PtyPort fx;
        QVERIFY(fx.isValid());
        MsComm &port = fx.port();
        QCOMPARE(port.OutBufferCount(), 0);
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(port.OutBufferCount(), 0);

        const QByteArray bytes(256 * 1024, 'x'); // far more than a terminal holds
        port.Output(bytes);
        QVERIFY(port.OutBufferCount() > 128 * 1024);
        QVERIFY(port.bytesInFlight() >= port.OutBufferCount());
        QTRY_COMPARE_WITH_TIMEOUT(fx.pty().received().size(), bytes.size(), kWaitMs);
        QCOMPARE(port.OutBufferCount(), 0);
        QVERIFY(port.setPortOpen(false));
        QCOMPARE(port.OutBufferCount(), 0);
        QCOMPARE(port.bytesInFlight(), 0);
    }

    // Each write is told with the port's stamp of it, exactly the bytes the
    // device is given; nothing is told while the port is closed.
    void writesAreToldWithTheirStamp()
    {
        PtyPort fx;
        QVERIFY(fx.isValid());
        MsComm &port = fx.port();
        WriteLog log(port);
        port.Output("closed");
        QVERIFY(port.setPortOpen(true));
        QList<qint64> before;
        QList<qint64> stamps;
        for (const QByteArray &bytes :
             {QByteArray("\x80\x10", 2), QByteArray("\x01"), QByteArray(24, '\x20')}) {
            before << QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
            port.Output(bytes);
            stamps << port.lastOutputNs();
        }
        port.Output(QByteArray());
        const QByteArray expected = QByteArray("\x80\x10\x01", 3) + QByteArray(24, '\x20');
        QCOMPARE(log.bytes(), expected);
        QCOMPARE(log.timesNs().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const int write = i < 2 ? 0 : i < 3 ? 1 : 2;
            QCOMPARE(log.timesNs()[i], stamps[write]);
        }
        for (int write = 0; write < 3; ++write)
            QVERIFY(stamps[write] >= before[write]);
        QVERIFY(fx.waitForReceived(expected));
        // Just written, the line still carries most of it.
        QVERIFY(log.deliveredBytes().size() < expected.size());
        QTRY_COMPARE_WITH_TIMEOUT(log.deliveredBytes(), expected, kWaitMs);
        QVERIFY(port.setPortOpen(false));
        port.Output("closed");
        QCOMPARE(log.bytes(), expected);
    }

    // A terminal takes bytes at once; the line rate still holds them in flight.
    void bytesInFlightFollowTheLineRate()
    {
        PtyPort fx;
        QVERIFY(fx.isValid());
        MsComm &port = fx.port();
        QVERIFY(port.setPortOpen(true));
        port.Output(QByteArray(960, 'x')); // 1.1 s at 9600 8N2
        QTRY_COMPARE_WITH_TIMEOUT(fx.pty().received().size(), 960, kWaitMs);
        QVERIFY(port.bytesInFlight() > 0);
        QVERIFY(port.bytesInFlight() <= 960);
        QTRY_COMPARE_WITH_TIMEOUT(port.bytesInFlight(), 0, kWaitMs);
    }

#ifdef SERVO_HAVE_BOARD_SIM
    // Steps given faster than the line carries them: the board gets the first
    // at once and then only the newest, never a backlog.
    void burstKeepsOnlyTheNewest_data()
    {
        QTest::addColumn<bool>("paced");
        QTest::newRow("paced") << true;
        QTest::newRow("unpaced") << false;
    }

    void burstKeepsOnlyTheNewest()
    {
        QFETCH(bool, paced);
        startBoard(paced);
        constexpr int kBurst = 200;
        for (int k = 0; k < kBurst; ++k)
            QVERIFY(link->sendAllPositions(taggedStep(k), kChannels));
        QCOMPARE(link->positions().waiting(), kChannels);
        waitForBoard(taggedStep(kBurst - 1));

        const WireStream parsed = parseWire(fixture->board().receivedBytes());
        QVERIFY(parsed.wellFormed);
        QVERIFY(parsed.commands.isEmpty());
        QCOMPARE(parsed.pairs.size(), 2 * kChannels);
        for (int i = 0; i < kChannels; ++i) {
            QCOMPARE(parsed.pairs[i].first, i);
            QCOMPARE(parsed.pairs[i].second, taggedStep(0)[i]);
        }
    }

    // A drag faster than the line: the first moves go out as they come, the
    // rest collapse into the newest position. (Went the drag slower, because
    // the machine held this thread in the middle of it, the line carried more
    // of its moves meanwhile: as many more as the line carries in the time
    // the drag took on the port's clock.)
    void fastDragEndsOnTheLastPosition()
    {
        startBoard(true);
        const qint64 startNs = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
        for (int v = 1; v <= 100; ++v)
            QVERIFY(link->sendPosition(9, std::uint8_t(v)));
        const qint64 dragNs = fixture->port().lastOutputNs() - startNs;
        const qint64 carried = dragNs / (2 * fixture->port().characterTimeNs());
        QCOMPARE(link->positions().waiting(), 1);
        Positions expected{};
        expected.fill(128);
        expected[9] = 100;
        waitForBoard(expected);
        const WireStream parsed = parseWire(fixture->board().receivedBytes());
        QVERIFY(parsed.wellFormed);
        QVERIFY2(parsed.pairs.size() <= PositionOutput::kLowWater / 2 + 2 + carried,
                 qPrintable(QStringLiteral("%1 pairs, the drag took %2 ms")
                                .arg(parsed.pairs.size())
                                .arg(double(dragNs) / 1e6)));
        QCOMPARE(parsed.pairs.last(), (std::pair<int, std::uint8_t>{9, 100}));
        for (const auto &pair : parsed.pairs)
            QCOMPARE(pair.first, 9);
    }

    // A command lets every position given before it go first, and positions
    // given after it follow it.
    void commandsKeepTheirPlace()
    {
        startBoard(true);
        for (int k = 0; k < 50; ++k)
            link->sendAllPositions(taggedStep(k), kChannels);
        QVERIFY(link->sendByte(CmdPcControlOn));
        QCOMPARE(link->positions().waiting(), 0);
        for (int k = 50; k < 100; ++k)
            link->sendAllPositions(taggedStep(k), 6);
        QVERIFY(link->sendByte(CmdPcControlOff));
        QVERIFY(link->sendByte(CmdPcControlOn));
        Positions expected = taggedStep(49);
        for (int c = 0; c < 6; ++c)
            expected[c] = taggedStep(99)[c];
        waitForBoard(expected);
        QTRY_VERIFY_WITH_TIMEOUT(fixture->board().pcControl(), kWaitMs);

        const WireStream parsed = parseWire(fixture->board().receivedBytes());
        QVERIFY(parsed.wellFormed);
        QCOMPARE(parsed.commands, QByteArray("\x01\x00\x01", 3));
        QCOMPARE(parsed.commandsAt[1], parsed.commandsAt[2]);
        // The board's state at the first command is step 49 on every channel.
        Positions atCommand{};
        atCommand.fill(128);
        for (int i = 0; i < parsed.commandsAt[0]; ++i)
            atCommand[parsed.pairs[i].first] = parsed.pairs[i].second;
        QVERIFY(atCommand == taggedStep(49));
        // Between the commands only the six channels of the later steps.
        for (int i = parsed.commandsAt[0]; i < parsed.commandsAt[1]; ++i)
            QVERIFY(parsed.pairs[i].first < 6);
        QCOMPARE(parsed.pairs.size(), parsed.commandsAt[1]);
    }

    // Steps every 20 ms on the paced line, faster than it carries twelve
    // channels: what is still unsent never exceeds two messages, and when the
    // run stops the board's newest position is at most one step old and only
    // what one message holds is still to come.
    void stepsKeepUpWithTheLine()
    {
        startBoard(true);
        constexpr int kRunSteps = 150;
        MsComm &port = fixture->port();
        WriteLog written(port);
        int step = -1;
        int worstUnsent = 0;
        int lagAtStop = -1;
        qsizetype writtenAtStop = 0;
        int inFlightAtStop = 0;
        const seq::test::CpuPressure load;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(20);
        connect(&tick, &QTimer::timeout, this, [&] {
            ++step;
            link->sendAllPositions(taggedStep(step), kChannels);
            worstUnsent =
                std::max(worstUnsent, port.bytesInFlight() + 2 * link->positions().waiting());
            if (step + 1 < kRunSteps)
                return;
            tick.stop();
            writtenAtStop = written.bytes().size();
            inFlightAtStop = port.bytesInFlight();
            const WireStream parsed = parseWire(written.deliveredBytes());
            if (!parsed.pairs.isEmpty()) {
                const auto [channel, position] = parsed.pairs.last();
                lagAtStop = step - stepOfTagged(channel, position, kRunSteps);
            }
        });
        tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(!tick.isActive(), 60000);
        waitForBoard(taggedStep(step));
        const qsizetype writtenAfter = written.bytes().size() - writtenAtStop;
        const qsizetype after = inFlightAtStop + writtenAfter;

        qInfo("worst unsent %d bytes; at the stop %d steps behind, %d bytes in flight; %lld "
              "written after; some task waited for a CPU %.0f %% of the run",
              worstUnsent, lagAtStop, inFlightAtStop, qlonglong(writtenAfter),
              100.0 * load.share());
        QVERIFY2(worstUnsent <= 4 * kChannels + PositionOutput::kLowWater,
                 qPrintable(QString::number(worstUnsent)));
        QVERIFY2(lagAtStop >= 0, qPrintable(QString::number(lagAtStop)));
        if (lagAtStop > 1 && load.share() > kLoadedPressure)
            qInfo("loaded machine (some task waited for a CPU %.0f %% of the run): the line %d "
                  "steps behind, not held here",
                  100.0 * load.share(), lagAtStop);
        else
            QVERIFY2(lagAtStop <= 1, qPrintable(QString::number(lagAtStop)));
        // However loaded: never more than a step written at once behind a
        // line nearly free and the next one held.
        QVERIFY2(after <= PositionOutput::kLowWater + 4 * kChannels,
                 qPrintable(QString::number(after)));
        if (after >= 4 * kChannels && load.share() > kLoadedPressure)
            qInfo("loaded machine: %lld bytes still to come at the stop, not held here",
                  qlonglong(after));
        else
            QVERIFY2(after < 4 * kChannels, qPrintable(QStringLiteral("%1 in flight, %2 written "
                                                                      "after")
                                                           .arg(inFlightAtStop)
                                                           .arg(writtenAfter)));
        QCOMPARE(fixture->board().receivedBytes(), written.bytes());
        QVERIFY(parseWire(fixture->board().receivedBytes()).wellFormed);
        QCOMPARE(fixture->board().unexpectedByteCount(), 0);
    }

    void positionsHeldWhenThePortGoesAreDropped()
    {
        startBoard(true);
        for (int k = 0; k < 10; ++k)
            link->sendAllPositions(taggedStep(k), kChannels);
        QCOMPARE(link->positions().waiting(), kChannels);
        fixture->board().vanish();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture->port().PortOpen(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(link->positions().waiting(), 0, kWaitMs);
        QVERIFY(!link->sendPosition(0, 1));
        QVERIFY(!link->sendByte(CmdPcControlOn));
    }
#endif
};

QTEST_GUILESS_MAIN(TestPositionOutput)
#include "tst_positionoutput.moc"
