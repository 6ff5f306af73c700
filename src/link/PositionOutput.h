#pragma once

// Live positions kept in real time. At 9600 baud 8N2 a byte takes 1.146 ms,
// so the twelve channels of a step (24 bytes, 27.5 ms) take longer than a
// 20-ms step: written as they come, positions would pile up in the send
// queue and the servos would fall ever further behind.
//
// Positions therefore go to the port only while the line is nearly free
// (kLowWater bytes or fewer still on their way out). A position given while
// the line is busy waits here, one per channel: a newer position of the same
// channel replaces it in its place. As the line drains the waiting positions
// are written, oldest channel first, keeping at most kHighWater bytes in
// flight, so a position never waits behind more than one message's worth of
// older bytes. Each position travels as its channel code followed by the
// position, never split.
//
// Nothing else is ever dropped or reordered: before any other byte is
// written, flush() writes every waiting position, so what was given first
// leaves first.

#include "data/Declaration.h"
#include "link/PositionWrites.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>

namespace seq {

class MsComm;

class PositionOutput : public QObject {
    Q_OBJECT

public:
    // Bytes in flight at or below which the line counts as free. A message
    // written then (24 bytes at most) has fully arrived within two 20-ms
    // steps: (8 + 24) bytes take 36.7 ms.
    static constexpr int kLowWater = 8;
    // Most bytes in flight after waiting positions have been written: a
    // position written then arrives within one 20-ms step ((12 + 2) bytes
    // take 16 ms).
    static constexpr int kHighWater = 12;

    explicit PositionOutput(MsComm &port, QObject *parent = nullptr);

    // True when a position may be written at once: none waits and the line is free.
    bool lineFree() const;
    // Keeps the position of `channel` (0..11) until the line has room for it.
    void hold(int channel, std::uint8_t position);
    // Writes every waiting position now, in order.
    void flush();
    // Positions waiting for the line.
    int waiting() const { return int(order_.size()); }
    // Told of each waiting position as it is written (none: nullptr).
    void setListener(PositionWrites *listener) { listener_ = listener; }

private:
    void drain();
    void write(int pairs);
    void dropAll();

    MsComm &port_;
    std::array<int, kChannels> value_; // waiting position per channel, -1 for none
    std::deque<int> order_;            // channels waiting, oldest first
    QTimer timer_;
    PositionWrites *listener_ = nullptr;
};

} // namespace seq
