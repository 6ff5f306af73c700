// The virtual board's window, offscreen, over a board that a PC drives through
// a real pseudo-terminal: the dials turn to the positions sent, and the mode,
// the flash, the log and the "CommN" entry follow what the board does.

#include "board-sim/BoardSimulator.h"
#include "board-sim/window/BoardWindow.h"
#include "board-sim/window/ServoDial.h"
#include "support/BoardExchange.h"
#include "support/SerialPeer.h"
#include "support/TempRuntimeDir.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include <memory>

using namespace seq::sim;
using seq::test::SerialPeer;

namespace {

constexpr int kWaitMs = 20000;

// Channel c is addressed by 8 + c for c = 0..7 and by 32 + c for c = 8..11.
QByteArray positionMessage(int channel, int position)
{
    QByteArray bytes;
    bytes.append(char(channel < 8 ? 8 + channel : 32 + channel));
    bytes.append(char(position));
    return bytes;
}

QString grabPath(const QString &name)
{
    const QString dir = QStringLiteral(SERVO_TEST_BUILD_DIR "/screens");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

class TestBoardWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<seq::test::TempRuntimeDir> m_runtime;
    std::unique_ptr<BoardSimulator> m_board;
    std::unique_ptr<BoardWindow> m_window;
    std::unique_ptr<SerialPeer> m_pc;

    bool startBoard(const BoardOptions &options = {})
    {
        m_window.reset();
        m_pc.reset();
        m_board = std::make_unique<BoardSimulator>(options);
        if (!m_board->start())
            return false;
        m_window = std::make_unique<BoardWindow>(*m_board);
        m_window->show();
        m_pc = std::make_unique<SerialPeer>();
        return m_pc->open(m_board->linkPath());
    }

    // Sends bytes and lets the board take all of them.
    bool send(const QByteArray &bytes)
    {
        const qsizetype before = m_board->receivedBytes().size();
        m_pc->send(bytes);
        return QTest::qWaitFor(
            [&] { return m_board->receivedBytes().size() == before + bytes.size(); }, kWaitMs);
    }

    BoardViewModel &model() { return m_window->model(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = std::make_unique<seq::test::TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
    }

    void init() { QVERIFY(startBoard()); }

    void cleanup()
    {
        m_window.reset();
        m_pc.reset();
        m_board.reset();
    }

    void dialsTurnToThePositionsSent_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("readout");
        QTest::newRow("ch 0 to the lowest") << 0 << 0 << -64.0 << QString("0 \u00B7 -64\u00B0");
        QTest::newRow("ch 3 to 100") << 3 << 100 << -14.0 << QString("100 \u00B7 -14\u00B0");
        QTest::newRow("ch 5 one unit up") << 5 << 129 << 0.5 << QString("129 \u00B7 0.5\u00B0");
        QTest::newRow("ch 7 (0x0F) to 60") << 7 << 60 << -34.0 << QString("60 \u00B7 -34\u00B0");
        QTest::newRow("ch 8 (0x28) to 200") << 8 << 200 << 36.0 << QString("200 \u00B7 36\u00B0");
        QTest::newRow("ch 11 to the highest")
            << 11 << 255 << 63.5 << QString("255 \u00B7 63.5\u00B0");
    }

    // The horn does not jump: when the board takes the position the dial shows
    // it as commanded while the horn is still where it was; then the horn turns
    // there as time passes and stops at it. The other dials stay put.
    void dialsTurnToThePositionsSent()
    {
        QFETCH(int, channel);
        QFETCH(int, position);
        QFETCH(double, angle);
        QFETCH(QString, readout);

        ServoDial *dial = m_window->dial(channel);
        QCOMPARE(dial->angle(), 0.0);
        double angleWhenTaken = 99;
        int commandedWhenTaken = -1;
        connect(m_board.get(), &BoardSimulator::positionChanged, dial, [&](int c, int) {
            if (c == channel) {
                angleWhenTaken = dial->angle();
                commandedWhenTaken = dial->commanded();
            }
        });
        QVERIFY(send(positionMessage(channel, position)));
        QCOMPARE(commandedWhenTaken, position);
        QCOMPARE(angleWhenTaken, 0.0);

        QTRY_VERIFY_WITH_TIMEOUT(!model().anyMoving(), kWaitMs);
        QCOMPARE(dial->angle(), angle);
        QCOMPARE(dial->commanded(), position);
        QCOMPARE(ServoDial::readout(dial->commanded()), readout);
        for (int c = 0; c < kBoardChannels; ++c) {
            if (c != channel) {
                QCOMPARE(m_window->dial(c)->angle(), 0.0);
                QCOMPARE(m_window->dial(c)->commanded(), kCentrePosition);
            }
        }
    }

    // All twelve positions in one message, as a step is sent; grabbed to a
    // picture of the window.
    void allPositionsRenderAndGrab()
    {
        QByteArray message;
        std::array<int, kBoardChannels> sent{};
        for (int c = 0; c < kBoardChannels; ++c) {
            sent[c] = 20 + c * 20;
            message += positionMessage(c, sent[c]);
        }
        QVERIFY(send(message));
        QTRY_VERIFY_WITH_TIMEOUT(!model().anyMoving(), kWaitMs);
        for (int c = 0; c < kBoardChannels; ++c) {
            QCOMPARE(m_window->dial(c)->commanded(), sent[c]);
            QCOMPARE(m_window->dial(c)->angle(), (sent[c] - 128) / 2.0);
        }
        // One burst is one line of the log.
        QCOMPARE(model().logLines(1).first().section("  ", 1),
                 QString("positions ch 0..11: 20 40 60 80 100 120 140 160 180 200 220 240"));

        const QImage picture = m_window->grab().toImage();
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), m_window->size() * m_window->devicePixelRatioF());
        QVERIFY(picture.save(grabPath("boardwindow.png")));
    }

    // Without real time the dials move only as far as the time let pass.
    void motionFollowsTheTimeLetPass()
    {
        model().setAnimated(false);
        QVERIFY(send(positionMessage(4, 248)));
        model().advance(0.075); // 30 degrees of 60
        QCOMPARE(m_window->dial(4)->angle(), 30.0);
        QCOMPARE(m_window->dial(4)->commanded(), 248);
        model().advance(0.075);
        QCOMPARE(m_window->dial(4)->angle(), 60.0);
        QVERIFY(!model().anyMoving());
    }

    // Each dial turns at its own channel's speed: at 0.30 s / 60 degrees
    // half as far as at the default 0.15 in the same time.
    void eachDialTurnsAtItsChannelsSpeed()
    {
        model().setAnimated(false);
        model().setServoSpeed(4, 0.30);
        model().setServoSpeed(6, 0.05);
        QVERIFY(send(positionMessage(4, 248) + positionMessage(5, 248) + positionMessage(6, 248)));
        model().advance(0.05);
        QCOMPARE(m_window->dial(4)->angle(), 10.0);
        QCOMPARE(m_window->dial(5)->angle(), 20.0);
        QCOMPARE(m_window->dial(6)->angle(), 60.0);
        model().advance(0.10);
        QCOMPARE(m_window->dial(4)->angle(), 30.0);
        QCOMPARE(m_window->dial(5)->angle(), 60.0);
        model().setServoSpeed(4, 0); // no speed: kept as it was
        QCOMPARE(model().servo(4).speed(), seq::ServoSpeed(0.30));
    }

    void logOfADragIsOneLine()
    {
        for (int v : {130, 140, 150, 160})
            QVERIFY(send(positionMessage(3, v)));
        QVERIFY(send(positionMessage(4, 90)));
        const QStringList lines = model().logLines(2);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].section("  ", 1), QString("position ch 3 = 160"));
        QCOMPARE(lines[1].section("  ", 1), QString("position ch 4 = 90"));
        QVERIFY(m_window->logView()->toPlainText().endsWith("position ch 4 = 90"));
        QCOMPARE(m_window->lastBytesLabel()->text(),
                 QString("Received 10 bytes, the last: 0b 82 0b 8c 0b 96 0b a0 0c 5a"));
    }

    void modeFollowsPcControl()
    {
        QCOMPARE(model().mode(), BoardViewModel::Mode::Idle);
        QCOMPARE(m_window->modeLabel()->text(), QString("Idle \u00B7 PC control off"));
        QVERIFY(send(QByteArray(1, '\x01')));
        QCOMPARE(model().mode(), BoardViewModel::Mode::PcControl);
        QCOMPARE(m_window->modeLabel()->text(), QString("PC control on"));
        QVERIFY(send(QByteArray(1, '\x11'))); // reset leaves PC control
        QCOMPARE(m_window->modeLabel()->text(), QString("Idle \u00B7 PC control off"));
    }

    // Programming fills the flash; playing shows the sequence and its steps
    // and turns the dials to each stored step.
    void flashAndPlaying()
    {
        const QList<int> counts{2, 0, 5};
        const BoardFlash flash = seq::test::flashWith(counts);
        seq::test::programAsPc(*m_board, *m_pc, flash);
        QTRY_COMPARE(m_window->flashBar()->value(), seq::test::imageBytes(counts));
        QCOMPARE(m_window->flashBar()->maximum(), 24064);
        QCOMPARE(m_window->flashBar()->format(), QString("98 of 24064 bytes (0.4 %)"));
        QCOMPARE(m_window->stepCountLabel(0)->text(), QString("Seq 0: 2"));
        QCOMPARE(m_window->stepCountLabel(1)->text(), QString("Seq 1: 0"));
        QCOMPARE(m_window->stepCountLabel(2)->text(), QString("Seq 2: 5"));
        QCOMPARE(m_window->stepCountLabel(15)->text(), QString("Seq 15: 0"));
        QVERIFY(
            model().logLines(1).first().endsWith("program: header and 98 bytes, 1 acknowledges"));

        // What the window shows as the board plays each step.
        struct Shown {
            QString mode;
            QList<int> commanded;
        };
        QMap<int, Shown> shown;
        const QMetaObject::Connection watch =
            connect(m_board.get(), &BoardSimulator::stepPlayed, this, [&](int, int step) {
                Shown now{m_window->modeLabel()->text(), {}};
                for (int c = 0; c < kBoardChannels; ++c)
                    now.commanded << m_window->dial(c)->commanded();
                shown.insert(step, now);
            });
        QVERIFY(send(QByteArray("\x03\x02", 2)));
        QCOMPARE(model().mode(), BoardViewModel::Mode::Playing);
        QCOMPARE(model().playingSequence(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 5, kWaitMs);
        disconnect(watch);
        for (int step = 0; step < 5; ++step) {
            QCOMPARE(shown[step].mode,
                     QString("Playing sequence 2 \u00B7 Step N\u00B0 %1 (5 steps)").arg(step));
            const BoardStep played = *flash.step(2, step);
            QList<int> stored;
            for (std::uint8_t p : played.positions)
                stored << p;
            QCOMPARE(shown[step].commanded, stored);
        }
        QVERIFY(send(QByteArray(1, '\x04')));
        QCOMPARE(model().mode(), BoardViewModel::Mode::Idle);

        QVERIFY(send(QByteArray(1, '\x07')));
        QTRY_COMPARE(m_window->flashBar()->value(), 0);
        QCOMPARE(m_window->stepCountLabel(2)->text(), QString("Seq 2: 0"));
    }

    // The board's entry moves when a board that sorts before it comes and goes.
    void commEntryFollowsThePortFolder()
    {
        const QString name = model().linkName();
        QVERIFY(name.startsWith("board-"));
        QCOMPARE(model().commEntry(), 1);
        QCOMPARE(m_window->commLabel()->text(), QString("Pick \"Comm1\" in Servo Sequencer"));
        QCOMPARE(m_window->windowTitle(), QString("Virtual board \u00B7 Comm1"));
        {
            BoardOptions first;
            first.linkName = "a-first-board";
            BoardSimulator other(first);
            QVERIFY(other.start());
            QTRY_COMPARE_WITH_TIMEOUT(model().commEntry(), 2, kWaitMs);
            QCOMPARE(m_window->commLabel()->text(), QString("Pick \"Comm2\" in Servo Sequencer"));
            QCOMPARE(m_window->windowTitle(), QString("Virtual board \u00B7 Comm2"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(model().commEntry(), 1, kWaitMs);
    }

    // A board without a link names its device instead.
    void boardWithoutLinkNamesItsDevice()
    {
        BoardOptions options;
        options.registerLink = false;
        BoardSimulator board(options);
        QVERIFY(board.start());
        BoardWindow window(board);
        QCOMPARE(window.model().commEntry(), 0);
        QCOMPARE(window.commLabel()->text(),
                 QString("Not in the port folder: open %1 directly").arg(board.devicePath()));
    }

    // Assistive technology finds a window named as its title bar is.
    void reportsAWindowWithItsTitle()
    {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_window.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), m_window->windowTitle());
        QVERIFY(accessible->text(QAccessible::Name).startsWith(QStringLiteral("Virtual board")));
    }
};

QTEST_MAIN(TestBoardWindow)
#include "tst_boardwindow.moc"
