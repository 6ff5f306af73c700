// A board that floods the line with bytes while nothing waits for them: the
// receive buffer stays within its bound, the receive handler keeps up by
// taking what waits in one go, and once the flood stops the next read works.
// (How much memory and how responsive over a minute: bench/bench_flood.)

#include "support/FlashRig.h"

#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "link/Commands.h"
#include "link/MsComm.h"
#include "support/BoardExchange.h"

#include <QTimer>

using namespace seq;
using namespace seq::test;

namespace {

constexpr int kWaitMs = 120000;
constexpr qint64 kFloodBytes = 8 * 1024 * 1024;

// The largest InBufferCount seen while it lives, looked at every time the
// event loop turns.
struct WaitingWatch {
    explicit WaitingWatch(MsComm &port)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout,
                         [&port, this] { most = std::max(most, port.InBufferCount()); });
        timer.start();
    }
    QTimer timer;
    int most = 0;
};

} // namespace

class TestReceiveFlood : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void floodIsBoundedAndTheNextReadWorks_data()
    {
        QTest::addColumn<int>("rate"); // bytes a second, 0 as fast as they are taken
        QTest::newRow("as fast as taken") << 0;
        QTest::newRow("1 MB a second") << 1'000'000;
    }

    void floodIsBoundedAndTheNextReadWorks()
    {
        QFETCH(int, rate);
        const QList<int> counts{5, 0, 17};
        sim::BoardOptions options;
        options.flash = flashWith(counts);
        FlashRig rig(options);
        QVERIFY(rig.start());

        WaitingWatch watch(rig.port());
        rig.board().setFault({sim::Fault::Flood, rate});
        const qint64 enough = rate > 0 ? rate * 3 : kFloodBytes;
        QTRY_VERIFY_WITH_TIMEOUT(rig.board().floodBytesSent() >= enough, kWaitMs);
        rig.board().setFault({});
        const qint64 flooded = rig.board().floodBytesSent();
        // Everything is taken, to the 0xFF (no flood byte) sent after the flood.
        rig.board().sendRaw(QByteArray(1, char(0xFF)));
        QTRY_VERIFY_WITH_TIMEOUT(rig.view.echo == "255" && rig.port().InBufferCount() == 0,
                                 kWaitMs);
        QCOMPARE(rig.view.echoHistory.count("255"), 1);
        QVERIFY(rig.port().PortOpen());
        // At most a whole read waits, however fast the bytes come.
        QVERIFY2(watch.most <= kHeaderBytes + kFlashCapacity,
                 qPrintable(QString::number(watch.most)));
        QCOMPARE(rig.port().InBufferSize(), kHeaderBytes + kFlashCapacity);
        // Taken in blocks, not byte by byte.
        QVERIFY2(rig.view.echoHistory.size() < flooded / 64,
                 qPrintable(QString::number(rig.view.echoHistory.size())));
        QVERIFY(rig.messenger.texts().isEmpty());

        rig.ops.CommandRead();
        QCOMPARE(rig.messenger.texts(), QStringList{"Data Flash Read!"});
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(rig.d.store.StepCount[i], counts[i]);
        QCOMPARE(rig.d.store.Sequences[2].position(11, 16),
                 options.flash.step(2, 16)->positions[11]);
    }
};

#else

class TestReceiveFlood : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void needsTheVirtualBoard() { QSKIP("the virtual board is not part of this build"); }
};

#endif

QTEST_GUILESS_MAIN(TestReceiveFlood)
#include "tst_receiveflood.moc"
