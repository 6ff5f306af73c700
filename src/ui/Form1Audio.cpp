// The audio track of the main window: "Load Audio..." and "Remove Audio" in
// the "File" menu, the track and its commands on the edit history's undo
// stack, and the show file that Save Buffer and Load Buffer take along (the
// window's file commands get the commands as their companion).
//
// The file dialog and the messages go through the window's seams, whichever
// are installed when they are used.

#include "ui/Form1.h"

#include <QAction>
#include <QMenu>

namespace seq {

namespace {

// The messenger installed in the window at the time of each message.
class WindowMessenger : public Messenger {
public:
    explicit WindowMessenger(Form1 &window)
        : window_(window)
    {
    }
    void inform(const QString &title, const QString &text) override { window_.inform(title, text); }

private:
    Form1 &window_;
};

QString soundFilter()
{
    return QStringLiteral("Sound Files (*.wav *.flac *.ogg *.mp3)|*.wav;*.flac;*.ogg;*.mp3|"
                          "All Files (*.*)|*.*");
}

} // namespace

void Form1::setupAudio()
{
    audioTrack = std::make_unique<audio::AudioTrack>();
    audioMessenger = std::make_unique<WindowMessenger>(*this);
    audioTrackController =
        std::make_unique<AudioTrackController>(*audioTrack, history->stack(), *audioMessenger);

    QMenu *menu = ui_.MenuFile;
    menu->setToolTipsVisible(true);
    QAction *before = ui_.Quit;
    QAction *load = new QAction(tr("Load Audio..."), menu);
    load->setObjectName(QStringLiteral("LoadAudio"));
    load->setToolTip(tr("Put a sound (WAV, FLAC, Ogg or MP3) under the timeline, to compose "
                        "motion to it"));
    QAction *remove = new QAction(tr("Remove Audio"), menu);
    remove->setObjectName(QStringLiteral("RemoveAudio"));
    remove->setToolTip(tr("Take the sound away from the timeline; Undo brings it back"));
    menu->insertAction(before, load);
    menu->insertAction(before, remove);
    menu->insertSeparator(before);

    const auto enable = [this, remove] { remove->setEnabled(!audioTrack->state().path.isEmpty()); };
    enable();
    connect(audioTrack.get(), &audio::AudioTrack::changed, this, enable);
    connect(load, &QAction::triggered, this, &Form1::loadAudio);
    connect(remove, &QAction::triggered, audioTrackController.get(),
            &AudioTrackController::removeAudio);
}

void Form1::loadAudio()
{
    // The dialog's settings are shared: the other commands find theirs as
    // they left them.
    FileDialogSettings &settings = fileDialog_->settings();
    const FileDialogSettings kept = settings;
    settings.cancelError = true;
    settings.filter = soundFilter();
    settings.filterIndex = 1;
    settings.defaultExt.clear();
    settings.fileName = audioTrack->state().path;
    settings.flags = 4;
    const bool chosen = fileDialog_->showOpen();
    const QString path = settings.fileName;
    settings = kept;
    if (chosen)
        audioTrackController->loadAudio(path);
}

} // namespace seq
