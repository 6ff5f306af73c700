#pragma once

// The real main window over the virtual board, for the tests of the PC
// sequence emulator and of the sequence emulation dialog: a step list of
// prepared rows, four channels shown, the board picked in the port selector,
// and what the board received told as messages ("S3", "P3", "off", ...).

#ifdef SERVO_HAVE_BOARD_SIM

#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"
#include "support/StepRows.h"
#include "support/ui/Form1Access.h"
#include "support/WriteLog.h"
#include "ui/Form1.h"

#include <QComboBox>
#include <QTest>

#include <memory>

namespace seq::test {

inline constexpr int kShownChannels = 4; // one-write steps differ from slider moves on the line
inline constexpr int kWaitMs = 20000;

inline int channelCode(int channel)
{
    return channel < 8 ? 8 + channel : 32 + channel;
}

inline QStringList ids(const char *compact)
{
    return QString::fromLatin1(compact).split(u' ', Qt::SkipEmptyParts);
}

inline sim::BoardFlash storedSequences()
{
    QList<QList<sim::BoardStep>> sequences;
    for (int i = 0; i < kSequences; ++i) {
        sim::BoardStep step;
        step.positions.fill(std::uint8_t(100 + i));
        step.units = 50;
        sequences << QList<sim::BoardStep>{step, step};
    }
    return sim::BoardFlash::fromSequences(sequences);
}

struct EmulatorBench {
    BoardFixture board; // first: the board registers in its own folder
    Declaration d;
    std::unique_ptr<Form1> w;
    // What the window wrote to its port, with the port's stamps (before the
    // window goes: it listens to the window's port).
    std::unique_ptr<WriteLog> written;
    RecordingMessenger messages;
    int rows_ = 0; // rows loaded at the start, which the line's messages are told by

    explicit EmulatorBench(const sim::BoardOptions &options = {})
        : board(options)
    {
    }

    // A shown window with `rows` steps of firstMs, firstMs + 1, .. ms in the
    // list and four channels shown; with `pick` the user has picked the board.
    bool start(int rows, int firstMs, bool pick = true)
    {
        if (!board.start())
            return false;
        w = std::make_unique<Form1>(d);
        w->setMessenger(&messages);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return false;
        d.config.ChannelCount = kShownChannels;
        w->ConfigRefresh();
        rows_ = rows;
        fillSequence(d, 0, rows, firstMs);
        test::stepList(*w).reloadShownSequence();
        if (pick) {
            const int entry = board.commPort();
            test::ui(*w).ComboPort->setCurrentIndex(entry - 1);
            Q_EMIT test::ui(*w).ComboPort->activated(entry - 1);
            if (!test::Form1Access::port(*w).PortOpen())
                return false;
        }
        written = std::make_unique<WriteLog>(test::Form1Access::port(*w));
        board.board().clearHistory();
        return true;
    }

    // Holds the timer's own ticks back; tick() then stands for one. A real
    // tick comes a step time after the one before, by when the line has
    // carried what that step wrote, so tick() waits for the line to drain:
    // positions still held for a busy line would be replaced by newer ones.
    void tickByHand() { test::Form1Access::timer(*w).blockSignals(true); }
    void tick()
    {
        QVERIFY2(test::Form1Access::timer(*w).enabled(), "a tick while the timer is disabled");
        test::Form1Access::pcEmulator(*w).onTimerTick();
        QTRY_VERIFY_WITH_TIMEOUT(lineIdle(), kWaitMs);
    }
    bool lineIdle() const
    {
        return test::Form1Access::link(*w).positions().waiting() == 0 &&
               test::Form1Access::port(*w).bytesInFlight() == 0;
    }

    void select(int row) { test::stepList(*w).setSelectedIndex(row); }
    void setBreak(int row)
    {
        select(row);
        test::ui(*w).CommandBrk->click();
    }
    int selected() { return test::stepList(*w).selectedIndex(); }
    bool running() const
    {
        return test::ui(*w).CWButtonEmuPC->value() && test::Form1Access::timer(*w).enabled();
    }
    bool paused() const
    {
        return test::ui(*w).CWButtonEmuPC->value() && !test::Form1Access::timer(*w).enabled();
    }
    bool idle() const
    {
        return !test::ui(*w).CWButtonEmuPC->value() && !test::Form1Access::timer(*w).enabled();
    }
    int stepTime(int row) const { return d.edit.EditBuffer[row][kTimeRow]; }

    // SendStep of `row`: the shown channels in one write.
    QByteArray stepBytes(int row) const
    {
        QByteArray out;
        for (int c = 0; c < kShownChannels; ++c)
            out += char(channelCode(c)) + QByteArray(1, char(d.edit.EditBuffer[row][c]));
        return out;
    }
    // ShowStep of `row`: all twelve sliders, two bytes each.
    QByteArray showBytes(int row) const
    {
        QByteArray out;
        for (int c = 0; c < kChannels; ++c)
            out += char(channelCode(c)) + QByteArray(1, char(d.edit.EditBuffer[row][c]));
        return out;
    }

    // What the board received, as "S3" (SendStep of row 3), "P3" (ShowStep
    // of row 3), "off" (CmdPcControlOff), "reset", "play5", "stop", or the
    // byte in hex.
    QStringList received()
    {
        const QByteArray bytes = board.board().receivedBytes();
        const int rows = rows_;
        QStringList out;
        qsizetype i = 0;
        while (i < bytes.size()) {
            const QByteArray rest = bytes.mid(i);
            QString id;
            qsizetype length = 0;
            for (int r = 0; r < rows && id.isEmpty(); ++r) {
                if (rest.startsWith(showBytes(r))) {
                    id = QStringLiteral("P%1").arg(r);
                    length = showBytes(r).size();
                } else if (rest.startsWith(stepBytes(r))) {
                    id = QStringLiteral("S%1").arg(r);
                    length = stepBytes(r).size();
                }
            }
            if (id.isEmpty()) {
                const auto byte = std::uint8_t(bytes[i]);
                length = 1;
                if (byte == 0x00) {
                    id = QStringLiteral("off");
                } else if (byte == 0x01) {
                    id = QStringLiteral("on");
                } else if (byte == 0x11) {
                    id = QStringLiteral("reset");
                } else if (byte == 0x04) {
                    id = QStringLiteral("stop");
                } else if (byte == 0x03 && i + 1 < bytes.size()) {
                    id = QStringLiteral("play%1").arg(int(std::uint8_t(bytes[i + 1])));
                    length = 2;
                } else {
                    id = QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
                }
            }
            out << id;
            i += length;
        }
        return out;
    }
    // Lets the line deliver `count` messages, and whatever is still held or
    // in flight after them, until the board has taken in all that was
    // written (the line may be done before the board's reader has run).
    bool waitFor(const QStringList &expected)
    {
        return QTest::qWaitFor(
            [&] {
                return lineIdle() && boardHasAllWritten() && received().size() >= expected.size();
            },
            kWaitMs);
    }
    // The board's history since it was last cleared ends with the last byte
    // written.
    bool boardHasAllWritten() { return written->bytes().endsWith(board.board().receivedBytes()); }

    bool slidersShow(int row) const
    {
        for (int c = 0; c < kChannels; ++c) {
            if (test::ui(*w).CWSlide1[c]->value() != d.edit.EditBuffer[row][c])
                return false;
        }
        return true;
    }
};

} // namespace seq::test

#endif // SERVO_HAVE_BOARD_SIM
