/*
 * Turns the onsets of the track's sound into a live preview of markers and, on apply, into real
 * ones. begin() and setSensitivity() both end in refresh(), which rebuilds the preview from the
 * kept analysis. A track change while active runs begin() again at the same sensitivity, or
 * cancel() when the sound is gone.
 */
#include "controllers/BeatDetection.h"

#include "controllers/AudioTrackController.h"

#include <algorithm>

namespace seq {

BeatDetection::BeatDetection(AudioTrackController &audio, QObject *parent)
    : QObject(parent)
    , audio_(audio)
{
    // The sound or its markers changed under an open preview: it follows.
    connect(&audio_.track(), &audio::AudioTrack::changed, this, [this] {
        if (!active_)
            return;
        if (!audio_.track().state().hasSound())
            cancel();
        else
            begin(sensitivity_);
    });
}

QString BeatDetection::stepText()
{
    return tr("Detect Beats");
}

bool BeatDetection::begin(int sensitivity)
{
    const audio::AudioTrackState &state = audio_.track().state();
    if (!state.hasSound())
        return false;
    // Pointers are compared, not samples. Holding analysed_ keeps that sound alive, so another one
    // cannot turn up at the same address and pass for it.
    if (state.audio() != analysed_) {
        analysed_ = state.audio();
        analysis_ = audio::OnsetAnalysis(*analysed_);
    }
    active_ = true;
    sensitivity_ = std::clamp(sensitivity, int(audio::OnsetAnalysis::kLeastSensitive),
                              int(audio::OnsetAnalysis::kMostSensitive));
    refresh();
    return true;
}

void BeatDetection::setSensitivity(int sensitivity)
{
    if (!active_)
        return;
    sensitivity_ = std::clamp(sensitivity, int(audio::OnsetAnalysis::kLeastSensitive),
                              int(audio::OnsetAnalysis::kMostSensitive));
    refresh();
}

void BeatDetection::refresh()
{
    const audio::AudioTrackState &state = audio_.track().state();
    QList<qint64> onTimeline;
    // With an offset of -500 ms, an onset at 300 falls at -200 and is dropped, while one at 700
    // lands at 200.
    for (qint64 ms : analysis_.onsetsAt(sensitivity_)) {
        if (ms + state.offsetMs >= 0)
            onTimeline.append(ms + state.offsetMs);
    }
    found_ = int(onTimeline.size());
    preview_ = state.markers.apartFrom(onTimeline, kApartMs);
    Q_EMIT previewChanged();
}

int BeatDetection::apply(bool useTempo)
{
    if (!active_)
        return 0;
    // The preview is copied and the detection ended before the markers go in, so a change signal
    // raised by adding them finds active_ false and begins no new preview.
    const QList<qint64> adding = preview_;
    active_ = false;
    preview_.clear();
    found_ = 0;
    const std::optional<double> tempo = useTempo ? tempoBpm() : std::nullopt;
    const int added = audio_.addMarkersApart(adding, kApartMs, stepText(), tempo);
    Q_EMIT previewChanged();
    return added;
}

void BeatDetection::cancel()
{
    if (!active_)
        return;
    active_ = false;
    preview_.clear();
    found_ = 0;
    Q_EMIT previewChanged();
}

} // namespace seq
