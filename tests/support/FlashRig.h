#pragma once

// Programming, reading and erasing against the virtual board in this process:
// the real serial port over a pseudo-terminal, the real sender and receive
// handler, and a recording stand-in for the window.

#ifdef SERVO_HAVE_BOARD_SIM

#include "data/Declaration.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "flash/FlashOperations.h"
#include "flash/FlashTexts.h"
#include "flash/FlashView.h"
#include "link/Link.h"
#include "link/LinkTexts.h"
#include "link/LinkView.h"
#include "link/ReceiveHandler.h"
#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"

#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace seq::test {

// The window as programming, reading and the receive handler see it. Every
// call is logged; outcomes and reports are kept and told to the messenger in
// the window's words.
class FakeFlashView : public FlashView, public LinkView {
public:
    explicit FakeFlashView(Messenger &messenger)
        : messenger_(messenger)
    {
    }

    void clearEcho() override { setEchoText(QString()); }
    void showEcho(const EchoReport &report) override
    {
        echoReports << report;
        setEchoText(linktext::echoText(report));
    }
    void setEchoText(const QString &text);
    void setProgressVisible(bool visible) override;
    void setProgressValue(int value) override;
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setAbortEnabled(bool enabled) override;
    void report(const FlashOutcome &outcome) override
    {
        outcomes << outcome;
        messenger_.inform(programTitle(), flashtext::message(outcome));
    }
    void report(const LinkReport &report) override
    {
        messenger_.inform(programTitle(), linktext::message(report));
    }
    void stopLiveActivity() override;
    void setTransferBusy(bool busy) override;
    void showClearAll() override;
    void setSequenceLabel(const QString &text) override { sequenceLabel = text; }
    void setByteLabel(const QString &text) override { byteLabel = text; }

    QString echo;
    QStringList echoHistory;
    QList<EchoReport> echoReports; // what the receive handler showed, oldest first
    QList<FlashOutcome> outcomes;  // every outcome told, oldest first
    bool progressVisible = false;
    QList<int> progressValues; // every value set
    int progressMaximum = 1;
    bool abortEnabled = false;
    bool busy = false;
    QStringList log; // "busy", "idle", "abort on", "abort off", "stop live", "clear all"
    QString sequenceLabel;
    QString byteLabel;
    std::function<void(int)> onProgress;
    std::function<void(const QString &)> onEcho;

private:
    Messenger &messenger_;
};

// The rig: a board, the port opened on it as picking its entry does, and the
// flash operations over the real link.
struct FlashRig {
    explicit FlashRig(const sim::BoardOptions &options = {});
    ~FlashRig();

    // Starts the board and, unless told otherwise, opens the port on it.
    bool start(bool openPort = true);

    sim::BoardSimulator &board() { return fixture.board(); }
    MsComm &port() { return fixture.port(); }

    BoardFixture fixture;
    std::unique_ptr<Declaration> owned = std::make_unique<Declaration>();
    Declaration &d = *owned;
    StepListModel list{d.store, d.edit};
    RecordingMessenger messenger;
    FakeFlashView view{messenger};
    Link link{fixture.port(), messenger};
    ReceiveHandler handler{d.flags, d.transfer, fixture.port(), view};
    FlashOperations ops{d.store, d.flags, d.transfer, list, link, view};
};

// The store with counts[i] steps in sequence i, sequence 0 loaded into the
// step list as a switch to it would load it. Positions stay within
// 0x80..0xFE and durations within 64..126 units of 20 ms, so that no byte of
// the image is a command of the board.
void fillStore(Declaration &d, StepListModel &list, const QList<int> &counts);

// What the board's flash holds after the store has been programmed.
sim::BoardFlash flashOfStore(const Declaration &d);

// Everything a failed read or a refused command must leave as it was.
struct UserState {
    explicit UserState(const Declaration &d, const StepListModel &list);
    std::array<std::int16_t, kSequences> stepCount;
    std::array<std::int16_t, kSequences> sequenceOffset;
    std::int16_t flashBytes;
    std::uint8_t currentSequence;
    std::int16_t sequencesChanged;
    QStringList rows;
    QByteArray sequences; // positions and durations of all 16 sequences
    QByteArray editBuffer;
    bool operator==(const UserState &) const = default;
};

// Presses "Abort" once, as a user would, the first time `when` holds while an
// operation runs and the button is enabled (checked every few milliseconds
// from the event loop). As a last resort it ends the operation after
// `giveUpMs` and notes that it hung.
class AbortDriver : public QObject {
public:
    AbortDriver(FlashOperations &ops, const FakeFlashView &view, std::function<bool()> when,
                int giveUpMs = 30000);
    bool pressed = false;
    bool hung = false;

private:
    QTimer poll_;
    QTimer giveUp_;
};

} // namespace seq::test

#endif // SERVO_HAVE_BOARD_SIM
