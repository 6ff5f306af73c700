#pragma once

// The sequence timeline window ("View" / "Timeline", Ctrl+T), its logic and
// its "Play", made on first use, and how it learns of every change of the
// shown sequence.

#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "ui/TimelineWindow.h"

#include <QObject>

#include <memory>

class QSettings;

namespace seq {

class AudioTrackController;
class ChannelPanelPresenter;
class EditHistory;
class FileDialog;
class Form1;
class LiveRecording;
class Messenger;
class PcControl;
class PcEmulator;
class StepListModel;
struct Declaration;
struct Form1Controls;

class TimelinePresenter : public QObject {
    Q_OBJECT
public:
    TimelinePresenter(Form1 &window, Form1Controls &controls, Declaration &declaration,
                      StepListModel &steps, EditHistory &history, ChannelPanelPresenter &channels,
                      PcControl &pcControl, PcEmulator &emulator, LiveRecording &recording,
                      AudioTrackController &audio, FileDialog *&dialog, Messenger *&messenger,
                      QSettings *&settings);
    ~TimelinePresenter() override;

    // The "Timeline" menu item: makes the window on first use and shows it.
    void open();
    // The window and its logic, once, without showing it.
    TimelineWindow &window();
    TimelineController &controller();
    TimelinePlayer &player();
    // Whether the window has been made.
    bool isMade() const { return bool(controller_); }
    // The shown work changed beyond the list (configuration, labels, limits).
    void workChanged();

Q_SIGNALS:
    // The timeline window's Record went on or off.
    void recordingSwitched(bool on);

private:
    void make();

    Form1 &form_;
    Form1Controls &ui_;
    Declaration &decl_;
    StepListModel &steps_;
    EditHistory &history_;
    ChannelPanelPresenter &channels_;
    PcControl &pcControl_;
    PcEmulator &pcEmulator_;
    LiveRecording &liveRecording_;
    AudioTrackController &audio_;
    FileDialog *&fileDialog_;
    Messenger *&messenger_;
    QSettings *&settings_; // the window's, given to the timeline window when it is made
    std::unique_ptr<TimelineController> controller_;
    std::unique_ptr<TimelinePlayer> player_; // "Play" of the timeline
    std::unique_ptr<TimelineWindow> window_;
};

} // namespace seq
