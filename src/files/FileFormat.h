#pragma once

// The two text files of the program: the buffer file (the configuration block
// followed by all 16 sequences) and the configuration file (the configuration
// block alone).
//
// Every value stands on a line of its own, every line ends with CR LF, and
// each character is one Latin-1 byte. There are three kinds of line:
//   text line    the text as held, or "\"" + text + "\"" when it contains a
//                comma (files/StoredText.h says which texts may be written);
//   number line  " 127 " / "-127 ": one space before a value of zero or more,
//                the minus sign before a negative one, one space after;
//   step line    twelve position bytes and the duration, each followed by TAB.
//
// Buffer file, line by line (c = channel 0..11, n = sequence 0..15):
//   1          "Configuration Data"
//   2 + 3c     ChannelLabel(c)        3 + 3c  ConstraintMax(c)
//   4 + 3c     ConstraintMin(c)       38      ChannelCount
//   39 + n     SequenceName(n)        55      "Index"
//   56 + n     StepCount(n)
//   72 onward  for each n: "Sequence n", then StepCount(n) step lines.
// Lines 1..54 are the configuration block, which is also the whole
// configuration file.
//
// Reading is done on the whole file into a staged copy; nothing reaches the
// program's state unless the file was read completely and passed every check.

#include "data/Declaration.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace seq::files {

inline constexpr int kConfigLines = 54;
inline constexpr int kBufferFixedLines = 87; // lines of a file whose sequences are all empty

// "Configuration Data", the first line of both files.
QByteArray configHeader();
// "Index", the line after the sequence names in a buffer file.
QByteArray indexHeader();
// "Sequence 3": the line that opens each sequence's step lines.
QByteArray sequenceHeader(int sequence);

// Line writers. Each result ends with CR LF. A text the rule of
// files/StoredText.h refuses has no line.
std::optional<QByteArray> textLine(const QString &text);
QByteArray numberLine(int value);
QByteArray stepLine(const SequenceRecord &sequence, int step);

// A text that must be written in quotes to read back whole.
bool needsQuoting(const QString &text);

// The configuration part of the program's state.
struct ConfigData {
    std::array<QString, kChannels> channelLabel;
    std::array<std::int16_t, kChannels> constraintMax{};
    std::array<std::int16_t, kChannels> constraintMin{};
    std::int16_t channelCount = kChannels;
    std::array<QString, kSequences> sequenceName;

    static ConfigData from(const Configuration &config);
    void applyTo(Configuration &config) const;
    bool operator==(const ConfigData &) const = default;
};

// Everything a buffer file holds.
struct BufferData {
    ConfigData config;
    std::array<std::int16_t, kSequences> stepCount{};
    std::array<SequenceRecord, kSequences> sequences{};

    static std::unique_ptr<BufferData> from(const Configuration &config,
                                            const SequenceStore &store);
    // Replaces the configuration, the step counts and the store. Flash
    // figures, the edit buffer and the current sequence are left to the caller.
    void applyTo(Configuration &config, SequenceStore &store) const;
};

// How many steps in all a buffer file may hold: a file the user saves or
// loads at most kMaxTotalSteps; a recovery copy whatever the work holds (the
// editor lets steps be added past that limit, and the copy keeps them).
enum class StepLimit { BufferFile, None };

// The whole file, or nothing when a label or name cannot be written so that
// it reads back the same, or the steps pass `limit`; `problem` (when given)
// then says which and why ("2341 steps: a buffer file holds at most 2340").
std::optional<QByteArray> writeConfigFile(const ConfigData &config, QString *problem = nullptr);
std::optional<QByteArray> writeBufferFile(const BufferData &data, QString *problem = nullptr,
                                          StepLimit limit = StepLimit::BufferFile);

// Why a file was refused.
enum class Fault {
    None,
    CannotOpen, // cannot be opened or read, or not a regular file
    TooLarge,
    UnexpectedEnd,     // the file ends before the last value needed
    BadConfigHeader,   // first field is not "Configuration Data"
    BadIndexHeader,    // the field after the names is not "Index"
    BadSequenceHeader, // "Sequence n" expected
    NotANumber,
    NumberOutOfRange,  // position outside 0..255, other numbers outside 16 bits
    TooFewPieces,      // a step line with fewer than 13 values
    StepCountTooLarge, // above 256
    StepCountNegative,
    TooManySteps,           // more than 2340 steps in all
    ChannelCountOutOfRange, // outside 0..12
    BadText,                // a label or name the program does not allow
};

struct ReadFailure {
    Fault fault = Fault::None;
    int line = 0;   // line of the file where it was found (from 1), 0 when none
    QString detail; // for the developer: what was read or expected

    QString describe() const;
};

template <typename T> struct ReadResult {
    std::unique_ptr<T> data; // set on success only
    ReadFailure failure;
    bool ok() const { return data != nullptr; }
};

ReadResult<ConfigData> readConfigFile(QByteArrayView bytes);
ReadResult<BufferData> readBufferFile(QByteArrayView bytes);
ReadResult<BufferData> readBufferFile(QByteArrayView bytes, StepLimit limit);

} // namespace seq::files
