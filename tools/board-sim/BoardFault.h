#pragma once

// Misbehaviours the virtual board can be told to show, one at a time, to see how
// the editor copes with a board that does not answer as it should.

#include <QString>
#include <QStringList>

#include <optional>

namespace seq::sim {

enum class Fault {
    None,
    NoAcknowledge,     // arg K: let K acknowledges through, then answer none
    WrongAcknowledge,  // arg: the byte sent instead of 0xFF (0x00 unless given)
    SlowAcknowledge,   // arg: extra delay of every acknowledge in ms
    ReadOverflow,      // arg: image length the read header announces (30000)
    CorruptHeader,     // arg: sequence whose step count gets a high byte >= 0x80
    Garbage,           // arg: bytes of garbage sent after every reply
    ResetMidTransfer,  // arg K: forget a program or read after K transfer bytes
    VanishMidTransfer, // arg K: close the device after K transfer bytes
    Flood,             // arg N: send bytes without pause, N a second (0: as fast as taken)
};

struct FaultSetting {
    Fault kind = Fault::None;
    int arg = 0;
    bool operator==(const FaultSetting &) const = default;

    // The setting with the default argument of the kind.
    static FaultSetting of(Fault kind);
    // "none", "no-ack", "no-ack:3", "wrong-ack:0x41", "slow-ack:500"...; nothing
    // for an unknown name or an argument that is not a number in range.
    static std::optional<FaultSetting> parse(const QString &text);
    // The text parse() reads back, e.g. "vanish-mid:100".
    QString toString() const;
    // One line per fault kind for the program's help text.
    static QStringList help();
};

// The transfer bytes counted by the two mid-transfer faults are the bytes of a
// program exchange received after the command byte (header included) and the
// bytes of a read answer sent (header included).
inline constexpr int kDefaultMidTransferBytes = 100;

} // namespace seq::sim
