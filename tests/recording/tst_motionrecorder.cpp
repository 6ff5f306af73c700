// The motion recorder hears exactly what the board is sent, when it is sent:
// over the real serial port to the paced virtual board, where positions
// given faster than the line carries them wait, are replaced, and leave
// later.

#include "link/Link.h"
#include "recording/MotionRecorder.h"
#include "support/BoardFixture.h"
#include "support/LinkOnBoard.h"
#include "support/WireStream.h"
#include "timing/MonotonicTimer.h"

#include <QTest>

#include <memory>

using namespace seq;

namespace {

constexpr int kWaitMs = 20000;

std::array<std::uint8_t, kChannels> centred()
{
    std::array<std::uint8_t, kChannels> positions;
    positions.fill(kCentre);
    return positions;
}

} // namespace

class TestMotionRecorder : public QObject {
    Q_OBJECT

#ifdef SERVO_HAVE_BOARD_SIM
    std::unique_ptr<test::LinkOnBoard> rig;
    test::BoardFixture *fixture = nullptr;
    Link *link = nullptr;

    void startBoard()
    {
        rig = std::make_unique<test::LinkOnBoard>();
        QVERIFY(rig->start(true)); // paced, as a real line carries the positions
        fixture = &rig->fixture();
        link = &rig->link();
    }
    void waitForLine()
    {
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

#ifdef SERVO_HAVE_BOARD_SIM
    // A slider dragged fast on two channels: most positions are replaced
    // while they wait, the rest leave as the line drains. The recording is
    // the board's own list of positions, in its order, and the last one of
    // each channel was noted when it left, after the drag had ended.
    void recordsWhatTheBoardReceivesWhenItIsWritten()
    {
        startBoard();
        MotionRecorder recorder(*link);
        recorder.start(centred());
        qint64 lastGivenNs = 0;
        for (int i = 0; i < 60; ++i) {
            QVERIFY(link->sendPosition(0, std::uint8_t(100 + i)));
            QVERIFY(link->sendPosition(5, std::uint8_t(200 - i)));
            lastGivenNs = MonotonicTimer::nowNs();
        }
        const int inFlightAtEnd = fixture->port().bytesInFlight();
        QVERIFY(link->positions().waiting() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(fixture->board().positions()[0], std::uint8_t(159), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fixture->board().positions()[5], std::uint8_t(141), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(link->positions().waiting(), 0, kWaitMs);
        const RecordedPath path = recorder.stop();

        const test::WireStream wire = test::parseWire(fixture->board().receivedBytes());
        QList<std::pair<int, std::uint8_t>> recorded;
        for (const RecordedWrite &w : path.writes)
            recorded.append({w.channel, w.position});
        QCOMPARE(recorded, wire.pairs);
        QVERIFY(recorded.size() < 120); // replaced positions never reached the board

        QVERIFY(path.startNs <= path.writes.front().timeNs);
        for (std::size_t i = 1; i < path.writes.size(); ++i)
            QVERIFY(path.writes[i - 1].timeNs <= path.writes[i].timeNs);
        QVERIFY(path.writes.back().timeNs <= path.endNs);
        // The last position waited for the line: noted when written, once
        // what was in flight at the end of the drag had drained to the
        // low-water mark (at least one more message's time on the wire when
        // the drag went faster than the line; less when the machine held the
        // drag back and the line drained meanwhile).
        const qint64 drainNs =
            qint64(std::max(0, inFlightAtEnd - PositionOutput::kLowWater - 1)) * sim::kByteTimeNs;
        QVERIFY2(path.writes.back().timeNs - lastGivenNs >= std::min(drainNs, 2 * sim::kByteTimeNs),
                 qPrintable(QStringLiteral("%1 in flight at the end").arg(inFlightAtEnd)));
        QCOMPARE(path.start, centred());
    }

    // A step's positions in one write are twelve recorded positions; nothing
    // is recorded before start or after stop, and a new start begins afresh.
    void recordsOnlyBetweenStartAndStop()
    {
        startBoard();
        MotionRecorder recorder(*link);
        QVERIFY(link->sendPosition(3, 40));
        waitForLine();

        std::array<std::uint8_t, kChannels> step;
        for (int c = 0; c < kChannels; ++c)
            step[c] = std::uint8_t(10 + c);
        recorder.start(step);
        QVERIFY(recorder.isRecording());
        QVERIFY(link->sendAllPositions(step, kChannels));
        const RecordedPath first = recorder.stop();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(first.writes.size(), std::size_t(kChannels));
        for (int c = 0; c < kChannels; ++c) {
            QCOMPARE(first.writes[c].channel, c);
            QCOMPARE(first.writes[c].position, step[c]);
        }
        QCOMPARE(first.start, step);

        waitForLine();
        QVERIFY(link->sendPosition(3, 41));
        waitForLine();
        recorder.start(centred());
        QVERIFY(link->sendPosition(4, 42));
        const RecordedPath second = recorder.stop();
        QCOMPARE(second.writes.size(), std::size_t(1));
        QCOMPARE(second.writes[0].channel, 4);
        QCOMPARE(second.writes[0].position, std::uint8_t(42));
        QCOMPARE(recorder.stop().writes.size(), std::size_t(0));
    }

    // The recording names the line its steps will be played on: the port's
    // 9600 baud 8N2 and the board's channels, with the allowance for late
    // steps; a count out of range is kept to the board's.
    void namesTheLineItsStepsArePlayedOn_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("kept");
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("twelve") << 12 << 12;
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("too many") << 40 << kChannels;
    }
    void namesTheLineItsStepsArePlayedOn()
    {
        QFETCH(int, channels);
        QFETCH(int, kept);
        startBoard();
        MotionRecorder recorder(*link);
        recorder.start(centred(), channels);
        QVERIFY(link->sendPosition(2, 90));
        const RecordedPath path = recorder.stop();
        QCOMPARE(path.line.byteNs, sim::kByteTimeNs);
        QCOMPARE(path.line.channels, kept);
        QCOMPARE(path.line.latenessNs, kReplayLatenessNs);
        QCOMPARE(path.writes.size(), std::size_t(1));
    }

    // A port that is not open sends nothing, so nothing is recorded.
    void closedPortRecordsNothing()
    {
        startBoard();
        QVERIFY(fixture->port().setPortOpen(false));
        MotionRecorder recorder(*link);
        recorder.start(centred());
        QVERIFY(!link->sendPosition(0, 10));
        QVERIFY(recorder.stop().writes.empty());
    }
#endif
};

QTEST_GUILESS_MAIN(TestMotionRecorder)
#include "tst_motionrecorder.moc"
