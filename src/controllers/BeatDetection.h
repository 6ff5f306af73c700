#pragma once

// "Detect Beats" without widgets: the onsets of the audio track's sound
// (audio/OnsetDetection.h) made into markers on the timeline, at a
// sensitivity the user chooses while the markers it would add are shown.
//
// begin() analyses the sound (again only when it is another sound); while
// it is active, setSensitivity() changes preview() at once: the onsets on
// the timeline (the sound's offset added; none before the timeline's zero)
// that are more than kApartMs from every marker already there. apply()
// adds them as the one undo step "Detect Beats"; cancel() leaves the track
// as it was. Markers already there stay where they are.

#include "audio/OnsetDetection.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace seq {

class AudioTrackController;

class BeatDetection : public QObject {
    Q_OBJECT
public:
    // A detected onset this near a marker already there adds none.
    static constexpr qint64 kApartMs = 10;

    explicit BeatDetection(AudioTrackController &audio, QObject *parent = nullptr);

    // Analyses the track's sound and shows the preview; false (nothing
    // begun) without a sound.
    bool begin(int sensitivity);
    bool isActive() const { return active_; }
    void setSensitivity(int sensitivity);
    int sensitivity() const { return sensitivity_; }

    // The markers apply() would add, in timeline ms, in order.
    const QList<qint64> &preview() const { return preview_; }
    // Onsets found on the timeline, and how many of them a marker already
    // stands near.
    int foundCount() const { return found_; }
    int alreadyMarked() const { return found_ - int(preview_.size()); }
    // The sound's tempo, beats a minute, when one stands out.
    std::optional<double> tempoBpm() const { return analysis_.tempoBpm(); }

    // Adds the preview as one undo step and ends; returns how many were
    // added. With `useTempo` the same step makes the sound's tempo the beat
    // grid's, its first beat on the first marker added.
    int apply(bool useTempo = false);
    // Ends, changing nothing.
    void cancel();

    static QString stepText();

Q_SIGNALS:
    // preview() changed, or the detection began or ended.
    void previewChanged();

private:
    void refresh();

    AudioTrackController &audio_;
    std::shared_ptr<const audio::DecodedAudio> analysed_;
    audio::OnsetAnalysis analysis_;
    bool active_ = false;
    int sensitivity_ = audio::OnsetAnalysis::kDefaultSensitivity;
    int found_ = 0;
    QList<qint64> preview_;
};

} // namespace seq
