#pragma once

// A virtual board in this process for tests of the link: it registers its
// device in a temporary runtime folder of its own (so its entry is Comm1 of
// the port selector, as long as no other board registers there), and an
// MsComm can be opened on it the way picking that entry does.

#ifdef SERVO_HAVE_BOARD_SIM

#include "board-sim/BoardOptions.h"
#include "board-sim/BoardSimulator.h"
#include "link/MsComm.h"
#include "support/TempRuntimeDir.h"

#include <memory>

namespace seq::test {

class BoardFixture {
public:
    explicit BoardFixture(const sim::BoardOptions &options = {});
    ~BoardFixture();
    BoardFixture(const BoardFixture &) = delete;
    BoardFixture &operator=(const BoardFixture &) = delete;

    // Starts the board. False when it cannot (the board's errorString tells why).
    bool start();
    // The "CommN" entry that opens the board (0 when it is not registered).
    int commPort() const;
    // Picks the board's entry on port(): closes, sets CommPort, PortInit.
    bool openPort();

    sim::BoardSimulator &board() { return *board_; }
    MsComm &port() { return port_; }
    QString runtimePath() const { return runtime_.path(); }

    // Lets the event loop run until the board has received `count` bytes in all.
    bool waitForReceived(qsizetype count, int timeoutMs = 10000);

private:
    TempRuntimeDir runtime_; // before the board: it registers in this folder
    std::unique_ptr<sim::BoardSimulator> board_;
    MsComm port_;
};

} // namespace seq::test

#endif // SERVO_HAVE_BOARD_SIM
