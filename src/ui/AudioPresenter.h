#pragma once

// The audio track of the main window: "Load Audio..." and "Remove Audio" in
// the "File" menu (above "Quit"), the track and its commands on the edit
// history's undo stack, and the show file that Save Buffer and Load Buffer
// take along (the file commands get the commands as their companion).
//
// The file dialog and the messages go through the window's seams, whichever
// are installed when they are used.

#include "audio/AudioTrack.h"
#include "controllers/AudioTrackController.h"
#include "seams/Messenger.h"

#include <QObject>

#include <memory>

namespace seq {

class EditHistory;
class FileDialog;
class Form1;
struct Form1Controls;

class AudioPresenter {
public:
    AudioPresenter(Form1 &window, Form1Controls &controls, EditHistory &history,
                   FileDialog *&dialog);
    ~AudioPresenter();

    audio::AudioTrack &track() { return *audioTrack_; }
    AudioTrackController &controller() { return *controller_; }

private:
    void loadAudio();

    FileDialog *&fileDialog_;
    std::unique_ptr<audio::AudioTrack> audioTrack_;
    std::unique_ptr<Messenger> messenger_; // the installed messenger, whichever it is
    std::unique_ptr<AudioTrackController> controller_;
    QObject context_;
};

} // namespace seq
