#pragma once

// The user's work at one moment, as an undo step puts it back: the sixteen
// sequences of the store with their counts, sizes and offsets, which
// sequence is shown, the steps of the step list with what the edit buffer
// holds beside them (its rows past the list, its break flags) and the
// selected row, the configuration, and what the window
// showed of it (ShownWork). Where the sliders stand and SequencesChanged are
// not work.
//
// States share what they have in common: a sequence, the edit buffer or the
// configuration that is the same as in a state the pool already holds is held
// once, so a long history of edits costs little more than the changes.

#include "data/Declaration.h"
#include "data/Step.h"
#include "data/StepListModel.h"

#include <QStringList>

#include <array>
#include <memory>
#include <unordered_map>

namespace seq {

// What the window shows of the work beyond the list: the captions (sequence,
// its name, step, bytes, offset) and the sliders' axes, which only the
// configuration dialog sets.
struct ShownWork {
    QStringList captions;
    std::array<int, kChannels> axisMinimum{};
    std::array<int, kChannels> axisMaximum{};
};

// Hands out one shared copy of each distinct value it is given, for as long
// as some state holds it.
template <typename T> class SharedValues {
public:
    std::shared_ptr<const T> intern(const T &value);

private:
    std::unordered_multimap<std::size_t, std::weak_ptr<const T>> values_;
    std::size_t sweepAt_ = 64;
};

struct WorkPools {
    SharedValues<SequenceRecord> sequences;
    SharedValues<EditBufferRows> editBuffers;
    SharedValues<Configuration> configurations;
};

class WorkState {
public:
    static WorkState capture(const SequenceStore &store, const Configuration &config,
                             const StepListModel &list, const ShownWork &shown,
                             std::shared_ptr<QString> file, WorkPools &pools);

    // Puts the work back. The caller shows it (captions, configuration).
    void restore(SequenceStore &store, Configuration &config, StepListModel &list) const;

    // Whether the two hold the same work (what was shown of it aside).
    bool sameWork(const WorkState &other) const;

    // The sixteen sequences as programming would send them now: the store,
    // with the shown sequence taken from the steps of the list. Positions and durations, exactly.
    QByteArray boardContent() const;

    const ShownWork &shown() const { return shown_; }
    // The file the work belongs to, shared by the states of the same work:
    // a save renames them all.
    const std::shared_ptr<QString> &file() const { return file_; }
    void setSelectedIndex(int row) { selected_ = row; }
    int currentSequence() const { return current_; }

private:
    std::array<std::shared_ptr<const SequenceRecord>, kSequences> sequences_;
    std::array<std::int16_t, kSequences> stepCount_{};
    std::array<std::int16_t, kSequences> sequenceOffset_{};
    std::int16_t flashBytes_ = 0;
    std::uint8_t current_ = 0;
    std::shared_ptr<const EditBufferRows> besideSteps_;
    std::shared_ptr<const Configuration> config_;
    Steps steps_;
    int selected_ = -1;
    ShownWork shown_;
    std::shared_ptr<QString> file_;
};

} // namespace seq
