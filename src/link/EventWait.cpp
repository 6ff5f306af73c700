/*
 * Sleeps in the Qt event loop, woken at least by a repeating timer.
 */
#include "link/EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace seq {

namespace {
constexpr int kHeartbeatMs = 10;
}

EventWait::EventWait()
{
    heartbeat_.setTimerType(Qt::PreciseTimer);
    heartbeat_.setInterval(kHeartbeatMs);
    heartbeat_.start();
}

void EventWait::yield()
{
    // Blocks until an event arrives; the heartbeat bounds that.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace seq
