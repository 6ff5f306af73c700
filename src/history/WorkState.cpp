/*
 * Captures the work into states that share equal parts, puts a state back, compares two and lays
 * out the sequences as bytes. capture passes the sequences, the edit buffer and the configuration
 * through the pools; equal values from one pool come back as the same pointer, so sameWork can
 * often settle those without looking inside. The pools hold weak pointers, so they keep no value
 * alive themselves.
 */
#include "history/WorkState.h"

#include "data/Position.h"
#include "data/StepListModel.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace seq {

namespace {

template <typename T> std::size_t hashOf(const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return qHashBits(&value, sizeof(T));
}

// Preferred over the template for a Configuration. It must not take in a member that sameValue
// ignores: equal values would then hash apart and be held twice.
std::size_t hashOf(const Configuration &c)
{
    std::size_t h = qHash(c.ChannelCount);
    for (int i = 0; i < kSequences; ++i)
        h = qHashMulti(h, c.ChannelLabel[i], c.ConstraintMax[i], c.ConstraintMin[i],
                       c.SequenceName[i]);
    return h;
}

// Compares raw bytes, any padding included, just as the template hashOf reads them.
template <typename T> bool sameValue(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameValue(const Configuration &a, const Configuration &b)
{
    return a.ChannelCount == b.ChannelCount && a.ChannelLabel == b.ChannelLabel &&
           a.ConstraintMax == b.ConstraintMax && a.ConstraintMin == b.ConstraintMin &&
           a.SequenceName == b.SequenceName;
}

template <typename T>
bool same(const std::shared_ptr<const T> &a, const std::shared_ptr<const T> &b)
{
    // Two nulls are the same, one null is not. Contents still have to be compared for states
    // captured through different pools.
    return a == b || (a && b && sameValue(*a, *b));
}

} // namespace

template <typename T> std::shared_ptr<const T> SharedValues<T>::intern(const T &value)
{
    const std::size_t hash = hashOf(value);
    const auto [first, last] = values_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        // Different values can share a hash, hence the comparison; lock() gives null for a value
        // that has died.
        if (std::shared_ptr<const T> held = it->second.lock(); held && sameValue(*held, value))
            return held;
    }
    auto held = std::make_shared<const T>(value);
    values_.emplace(hash, held);
    // Forget the values no state holds any more, now and then.
    if (values_.size() >= sweepAt_) {
        std::erase_if(values_, [](const auto &entry) { return entry.second.expired(); });
        // With 50 values alive the next sweep comes at 100 entries, with 10 at 64, so full passes
        // stay rare as the pool grows. The new value survives the sweep because `held` owns it.
        sweepAt_ = std::max<std::size_t>(64, 2 * values_.size());
    }
    return held;
}

// intern is defined in this file, so other files can link only against the types instantiated
// here; a further pool type needs its own line.
template class SharedValues<SequenceRecord>;
template class SharedValues<EditBufferRows>;
template class SharedValues<Configuration>;

WorkState WorkState::capture(const SequenceStore &store, const Configuration &config,
                             const StepListModel &list, const ShownWork &shown,
                             std::shared_ptr<QString> file, WorkPools &pools)
{
    WorkState state;
    for (int i = 0; i < kSequences; ++i)
        state.sequences_[i] = pools.sequences.intern(store.Sequences[i]);
    state.stepCount_ = store.StepCount;
    state.sequenceOffset_ = store.SequenceOffset;
    state.flashBytes_ = store.FlashBytes;
    state.current_ = store.CurrentSequence;
    state.besideSteps_ = pools.editBuffers.intern(list.bufferBesideSteps());
    state.config_ = pools.configurations.intern(config);
    state.steps_ = list.steps();
    state.selected_ = list.selectedIndex();
    state.shown_ = shown;
    state.file_ = std::move(file);
    return state;
}

void WorkState::restore(SequenceStore &store, Configuration &config, StepListModel &list) const
{
    // Needs a state made by capture: in a default one these pointers are null.
    for (int i = 0; i < kSequences; ++i)
        store.Sequences[i] = *sequences_[i];
    store.StepCount = stepCount_;
    store.SequenceOffset = sequenceOffset_;
    store.FlashBytes = flashBytes_;
    store.CurrentSequence = current_;
    config = *config_;
    list.restoreSteps(steps_, *besideSteps_);
    // The row refers to the restored steps, so it is set after them.
    list.setSelectedIndex(selected_);
}

bool WorkState::sameWork(const WorkState &other) const
{
    for (int i = 0; i < kSequences; ++i) {
        if (!same(sequences_[i], other.sequences_[i]))
            return false;
    }
    // The selected row counts: two states that differ in nothing else are not the same work.
    return stepCount_ == other.stepCount_ && sequenceOffset_ == other.sequenceOffset_ &&
           flashBytes_ == other.flashBytes_ && current_ == other.current_ &&
           same(besideSteps_, other.besideSteps_) && same(config_, other.config_) &&
           steps_ == other.steps_ && selected_ == other.selected_;
}

QByteArray WorkState::boardContent() const
{
    QByteArray content;
    const auto append = [&content](std::uint8_t position) { content.append(char(position)); };
    for (int i = 0; i < kSequences; ++i) {
        const bool shown = i == current_;
        const int steps = std::clamp<int>(shown ? int(steps_.size()) : stepCount_[i], 0, kSteps);
        // The count leads, low byte first. Without it, a step moved from the end of one sequence
        // to the start of the next would give the same bytes.
        content.append(char(steps)).append(char(steps >> 8));
        for (int k = 0; k < steps; ++k) {
            std::int16_t time = 0;
            for (int c = 0; c < kChannels; ++c)
                append(shown ? steps_[k].positions[c] : sequences_[i]->position(c, k));
            time = shown ? clampToInt16(steps_[k].durationMs) : sequences_[i]->StepTime[k];
            // Low byte first again: 1000 ms is 0x03E8 and is stored as E8 03.
            content.append(char(time & 0xFF)).append(char((time >> 8) & 0xFF));
        }
    }
    return content;
}

} // namespace seq
