#pragma once

// "Motion from Sound..." without widgets: the steps SoundMotion makes of the
// audio track's sound, previewed while the user chooses, then put into the
// shown sequence as one undo step "Motion from Sound".
//
// setSound() gives the sound and where it lies on the timeline; setChoice()
// the channel, the angles, the band, the smoothing, the tolerance and the
// part (the selected steps' span, or the whole sound from where it starts
// on the timeline, never before 0); setTimeline() the channels and the servo
// speeds the timeline predicts the horns with. Each of them makes the
// preview again: the steps the sequence would have (preview()), their
// predicted horns (previewModel()), and whether they fit the room the
// sequence and the flash leave (fits(); refusal() says how many fit and
// which tolerance would). apply() replaces the rows that change, selects
// the part's steps and is one undo step; it refuses (false, nothing
// changed) steps that do not fit.

#include "data/WorkChanges.h"
#include "recording/SoundMotion.h"
#include "timeline/TimelineModel.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

namespace seq {

class StepListModel;

class SoundMotionEditing : public QObject {
    Q_OBJECT
public:
    enum class Span { Selected, WholeSound };
    struct Choice {
        SoundMotionShape shape;
        Span span = Span::Selected;
        bool operator==(const Choice &other) const
        {
            return span == other.span && shape.channel == other.shape.channel &&
                   shape.closed == other.shape.closed && shape.open == other.shape.open &&
                   shape.band == other.shape.band && shape.attackMs == other.shape.attackMs &&
                   shape.releaseMs == other.shape.releaseMs &&
                   shape.toleranceDegrees == other.shape.toleranceDegrees &&
                   shape.lead == other.shape.lead;
        }
    };

    SoundMotionEditing(StepListModel &list, WorkChanges &changes = noWorkChanges(),
                       QObject *parent = nullptr);

    void setSound(std::shared_ptr<const audio::DecodedAudio> audio, qint64 offsetMs);
    void setTimeline(const TimelineChannels &channels,
                     const std::array<double, kChannels> &secondsPer60Degrees);
    void setChoice(const Choice &choice);
    const Choice &choice() const { return choice_; }
    // Whether a span of selected steps is there to take (else the whole sound).
    bool hasSelection() const;

    // Makes the preview from the list as it is now; false without a sound.
    bool refresh();
    bool isActive() const { return active_; }
    // The part taken, in timeline ms.
    qint64 fromMs() const { return fromMs_; }
    qint64 toMs() const { return toMs_; }
    const Steps &preview() const { return preview_; }
    const TimelineModel &previewModel() const { return model_; }
    // Rows the sequence may have, and whether the preview's fit.
    int room() const { return room_; }
    bool fits() const { return active_ && preview_.size() <= room_; }
    // How many steps the part itself gets.
    int partSteps() const { return partSteps_; }
    // Empty while the steps fit; else how many fit and which tolerance would.
    QString refusal() const;

    // Puts the preview into the sequence as one undo step and ends.
    bool apply();
    // Ends, changing nothing.
    void cancel();

Q_SIGNALS:
    void previewChanged();

private:
    StepListModel &list_;
    WorkChanges &changes_;
    std::shared_ptr<const audio::DecodedAudio> audio_;
    qint64 offsetMs_ = 0;
    TimelineChannels channels_;
    std::array<double, kChannels> speeds_{};
    Choice choice_;
    bool active_ = false;
    qint64 fromMs_ = 0;
    qint64 toMs_ = 0;
    Steps preview_;
    TimelineModel model_;
    int room_ = kSteps;
    int partSteps_ = 0;
    std::unique_ptr<SoundMotion> motion_;
};

} // namespace seq
