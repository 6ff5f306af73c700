/*
 * Describes the board's faults in one table and converts between a fault setting and its
 * "NAME:ARG" text. Parsing, printing and the help list all read the same rows, so a name, default
 * or range is changed in one place. What toString() writes, parse() reads back, provided the
 * argument is within its row's range.
 */
#include "board-sim/BoardFault.h"

#include <array>

namespace seq::sim {

namespace {

// Both limits are inclusive, and the default must lie between them, since of() does not check it.
struct FaultInfo {
    Fault kind;
    const char *name;
    int defaultArg;
    int minArg;
    int maxArg;
    const char *help;
};

// "none" has to stay first: info() falls back to the first row.
constexpr std::array kFaults{
    FaultInfo{Fault::None, "none", 0, 0, 0, "answer like a healthy board"},
    FaultInfo{Fault::NoAcknowledge, "no-ack", 0, 0, 1 << 30,
              "send K acknowledges (default 0), then never acknowledge again"},
    FaultInfo{Fault::WrongAcknowledge, "wrong-ack", 0x00, 0x00, 0xFE,
              "send the byte B (default 0x00) instead of every acknowledge"},
    FaultInfo{Fault::SlowAcknowledge, "slow-ack", 500, 0, 600000,
              "delay every acknowledge by MS milliseconds (default 500)"},
    FaultInfo{Fault::ReadOverflow, "read-overflow", 30000, 0, 0xFFFF,
              "the read header announces N image bytes (default 30000), then the stored "
              "image follows"},
    FaultInfo{Fault::CorruptHeader, "corrupt-header", 3, 0, 15,
              "the read header gives sequence S (default 3) a step count of 32768 or more"},
    FaultInfo{Fault::Garbage, "garbage", 3, 1, 4096,
              "send N bytes of garbage (default 3) after every reply"},
    FaultInfo{Fault::ResetMidTransfer, "reset-mid", kDefaultMidTransferBytes, 0, 1 << 30,
              "reset once K bytes (default 100) of a program or read have passed"},
    FaultInfo{Fault::VanishMidTransfer, "vanish-mid", kDefaultMidTransferBytes, 0, 1 << 30,
              "go away (close the device) once K bytes (default 100) of a program or read "
              "have passed"},
    FaultInfo{Fault::Flood, "flood", 0, 0, 1 << 30,
              "send bytes without pause, N a second (default 0: as fast as the PC takes "
              "them), for as long as the fault is set"},
};

const FaultInfo &info(Fault kind)
{
    for (const FaultInfo &f : kFaults) {
        if (f.kind == kind)
            return f;
    }
    return kFaults.front();
}

} // namespace

FaultSetting FaultSetting::of(Fault kind)
{
    return {kind, info(kind).defaultArg};
}

std::optional<FaultSetting> FaultSetting::parse(const QString &text)
{
    const QString name = text.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    const bool hasArg = text.contains(QLatin1Char(':'));
    for (const FaultInfo &f : kFaults) {
        if (name != QLatin1String(f.name))
            continue;
        // Starts from the default, so "slow-ack" alone gives 500 and "slow-ack:250" replaces it.
        FaultSetting setting = of(f.kind);
        if (!hasArg)
            return setting;
        // "none" takes no argument, not even "none:0".
        if (f.kind == Fault::None)
            return std::nullopt;
        bool ok = false;
        // Base 0 accepts "0x1f" as 31, but also reads "010" as octal 8. An empty argument, as in
        // "garbage:", is refused and does not fall back to the default.
        const int arg = text.section(QLatin1Char(':'), 1).trimmed().toInt(&ok, 0);
        if (!ok || arg < f.minArg || arg > f.maxArg)
            return std::nullopt;
        setting.arg = arg;
        return setting;
    }
    return std::nullopt;
}

QString FaultSetting::toString() const
{
    const FaultInfo &f = info(kind);
    if (kind == Fault::None)
        return QLatin1String(f.name);
    // Two hex digits with the prefix: 10 becomes "wrong-ack:0x0a", which base 0 in parse() reads
    // back as 10.
    if (kind == Fault::WrongAcknowledge)
        return QStringLiteral("%1:0x%2")
            .arg(QLatin1String(f.name))
            .arg(arg, 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(QLatin1String(f.name)).arg(arg);
}

QStringList FaultSetting::help()
{
    QStringList lines;
    // Names are padded to 15 characters, one more than "corrupt-header", so the texts line up; a
    // longer name would break the column.
    for (const FaultInfo &f : kFaults)
        lines
            << QStringLiteral("%1  %2").arg(QLatin1String(f.name), -15).arg(QLatin1String(f.help));
    return lines;
}

} // namespace seq::sim
