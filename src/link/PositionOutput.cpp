/*
 * Paces position messages by the bytes still in flight. hold() stores a value and queues its
 * channel; drain() writes what the line has room for and starts the timer, which calls drain()
 * again while channels wait. A channel is in order_ exactly when its value_ is not -1, so the two
 * must change together. A closed or lost port empties both.
 */
#include "link/PositionOutput.h"

#include "link/Commands.h"
#include "link/MsComm.h"

#include <QByteArray>

#include <algorithm>
#include <utility>

namespace seq {

PositionOutput::PositionOutput(MsComm &port, QObject *parent)
    : QObject(parent)
    , port_(port)
{
    value_.fill(-1);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PositionOutput::drain);
    connect(&port_, &MsComm::linkLost, this, &PositionOutput::dropAll);
}

bool PositionOutput::lineFree() const
{
    return order_.empty() && port_.bytesInFlight() <= kLowWater;
}

void PositionOutput::hold(int channel, std::uint8_t position)
{
    if (channel < 0 || channel >= kChannels)
        return;
    // On a busy line, channel 3 at 90, channel 5 at 10, then channel 3 at 95 leaves the order 3, 5
    // and sends 95 for channel 3.
    if (value_[channel] < 0)
        order_.push_back(channel);
    value_[channel] = position;
    // A running timer already leads to drain().
    if (!timer_.isActive())
        drain();
}

void PositionOutput::flush()
{
    timer_.stop();
    if (!port_.PortOpen()) {
        dropAll();
        return;
    }
    write(int(order_.size()));
}

// Tops the line up with waiting positions once it is nearly free, then waits
// until it has drained to the low-water mark again.
void PositionOutput::drain()
{
    if (!port_.PortOpen()) {
        dropAll();
        return;
    }
    int inFlight = port_.bytesInFlight();
    if (inFlight <= kLowWater) {
        const int room = std::max(1, (kHighWater - inFlight) / 2);
        write(std::min(room, int(order_.size())));
        inFlight = port_.bytesInFlight();
    }
    if (order_.empty())
        return;
    // With 12 bytes in flight the wait covers 4 characters, about 4.6 ms at 1.146 ms each, and
    // becomes 5 ms.
    const qint64 waitNs = qint64(std::max(1, inFlight - kLowWater)) * port_.characterTimeNs();
    // Rounded up: the line is not drained before the wait is over.
    timer_.start(std::max(1, int((waitNs + 999'999) / 1'000'000)));
}

void PositionOutput::write(int pairs)
{
    if (pairs <= 0)
        return;
    QByteArray bytes;
    bytes.reserve(2 * pairs);
    std::array<std::pair<int, std::uint8_t>, kChannels> written; // a channel waits once at most
    for (int i = 0; i < pairs; ++i) {
        const int channel = order_.front();
        order_.pop_front();
        written[i] = {channel, std::uint8_t(value_[channel])};
        bytes += PositionMessage(channel, written[i].second);
        value_[channel] = -1;
    }
    port_.Output(bytes);
    // Reported from the copy, since value_ is already cleared, and after the bytes went to Output.
    if (listener_) {
        for (int i = 0; i < pairs; ++i)
            listener_->positionWritten(written[i].first, written[i].second);
    }
}

void PositionOutput::dropAll()
{
    timer_.stop();
    order_.clear();
    value_.fill(-1);
}

} // namespace seq
