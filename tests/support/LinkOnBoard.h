#pragma once

// The program's Link on the real serial port to a virtual board in this
// process (paced at the line's real rate, or not), the messages it would show
// recorded: the rig of the tests that watch live positions reach the board.

#ifdef SERVO_HAVE_BOARD_SIM

#include "link/Link.h"
#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"

#include <memory>

namespace seq::test {

class LinkOnBoard {
public:
    // Starts the board, opens the port on it and makes the link; false when
    // the board or the port did not start.
    bool start(bool paced)
    {
        sim::BoardOptions options;
        options.paced = paced;
        fixture_ = std::make_unique<BoardFixture>(options);
        if (!fixture_->start() || !fixture_->openPort())
            return false;
        messenger_ = std::make_unique<RecordingMessenger>();
        link_ = std::make_unique<Link>(fixture_->port(), *messenger_);
        return true;
    }

    BoardFixture &fixture() { return *fixture_; }
    RecordingMessenger &messenger() { return *messenger_; }
    Link &link() { return *link_; }
    // No position waits for the line and nothing is on its way to the board.
    bool lineDrained() const
    {
        return link_->positions().waiting() == 0 && fixture_->port().bytesInFlight() == 0;
    }

private:
    // In this order: the link goes before the port it writes to.
    std::unique_ptr<BoardFixture> fixture_;
    std::unique_ptr<RecordingMessenger> messenger_;
    std::unique_ptr<Link> link_;
};

} // namespace seq::test

#endif
