#pragma once

// Finding the onsets of a sound (where a beat, a click or a syllable
// starts), for "Detect Beats".
//
// The sound is cut into short overlapping frames (about 12 ms, a quarter
// of one apart); each frame's magnitude spectrum is compared with that of
// the frame half a frame before (spectral flux: the sum of the rises, each
// bin against the largest of its neighbours before, so a tone that slides
// in pitch is not taken for a new one). An onset is a peak of the flux that
// is the largest within 30 ms either side and stands out from its
// surroundings: above the mean flux around it by a number of times the
// flux's spread in its second of sound (at least a small share of the
// loudest peak near it, and at least a floor under which a sound is taken
// for silence). That number is the sensitivity's.
//
// The tempo is the period (60 to 180 beats a minute) at which the flux is
// most like itself, weighted towards 120 so that twice or half a beat
// loses to the beat.
//
// The analysis keeps every peak with its standing, so that onsetsAt() gives
// the onsets of any sensitivity at once (the window previews them as the
// user moves the slider). It reads the sound through a reader of blocks of
// samples, so it depends on no layout of decoded audio.

#include "audio/DecodedAudio.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace seq::audio {

class OnsetAnalysis {
public:
    // The sensitivity's range and the one offered first.
    static constexpr int kLeastSensitive = 0;
    static constexpr int kMostSensitive = 100;
    static constexpr int kDefaultSensitivity = 50;
    // No two onsets are closer than this.
    static constexpr double kShortestGapMs = 30.0;

    // Fills `out` with `count` mono samples (-1..1) from frame `first` on.
    // A long sound is read in parts at once, from several threads: the
    // reader only reads.
    using SampleReader = std::function<void(qint64 first, int count, float *out)>;

    OnsetAnalysis() = default;
    // Analyses `frames` samples at `sampleRate` read through `read`.
    OnsetAnalysis(const SampleReader &read, qint64 frames, int sampleRate);
    // Analyses a decoded sound.
    explicit OnsetAnalysis(const DecodedAudio &audio);

    struct Peak {
        double ms = 0;       // where the onset starts in the sound
        double standing = 0; // how far it stands out, in spreads
    };
    const std::vector<Peak> &peaks() const { return peaks_; }

    // How far a peak must stand out to count at `sensitivity` (clamped to
    // the range): the more sensitive, the less, and the more onsets.
    static double standingNeeded(int sensitivity);
    // The onsets at `sensitivity`, in ms of the sound (rounded), in order.
    QList<qint64> onsetsAt(int sensitivity) const;

    // The tempo the flux repeats at most, in beats a minute (60 to 180,
    // those nearest 120 preferred), or nothing when no period stands out.
    std::optional<double> tempoBpm() const { return tempoBpm_; }

private:
    std::vector<Peak> peaks_;
    std::optional<double> tempoBpm_;
};

} // namespace seq::audio
