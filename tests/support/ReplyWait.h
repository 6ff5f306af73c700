#pragma once

// The flash operations' own wait for a reply, for tests of the receive
// handler: yields to the event loop until the handler marks the reply done
// (true) or an abort is requested (false).

#include "data/Declaration.h"
#include "link/EventWait.h"

namespace seq::test {

inline bool waitForReply(const LinkFlags &flags)
{
    EventWait wait;
    while (!flags.ReplyDone) {
        wait.yield();
        if (flags.AbortRequested)
            return false;
    }
    return true;
}

} // namespace seq::test
