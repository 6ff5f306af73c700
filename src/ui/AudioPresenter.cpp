// The audio track's menu items and how they reach the track.

#include "ui/AudioPresenter.h"

#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/Form1.h"

#include <QAction>
#include <QMenu>

namespace seq {

namespace {

// The messenger installed in the window at the time of each message.
class WindowMessenger : public Messenger {
public:
    // Keeps only a reference, so the window must outlive the messenger.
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
    return Form1::tr("Sound Files (*.wav *.flac *.ogg *.mp3)|*.wav;*.flac;*.ogg;*.mp3|"
                     "All Files (*.*)|*.*");
}

} // namespace

// The controller is built on the track and the messenger, so both are made first; the members'
// order in the class ensures this. Destruction runs the other way: context_ goes first and takes
// the connections made on it along, before the track they read is gone.
AudioPresenter::AudioPresenter(Form1 &window, Form1Controls &ui, EditHistory &history,
                               FileDialog *&dialog)
    : fileDialog_(dialog)
    , audioTrack_(std::make_unique<audio::AudioTrack>())
    , messenger_(std::make_unique<WindowMessenger>(window))
    , controller_(
          std::make_unique<AudioTrackController>(*audioTrack_, history.stack(), *messenger_))
{
    QMenu *menu = ui.MenuFile;
    menu->setToolTipsVisible(true);
    QAction *before = ui.Quit;
    QAction *load = new QAction(Form1::tr("Load Audio..."), menu);
    load->setObjectName(QStringLiteral("LoadAudio"));
    load->setToolTip(Form1::tr("Put a sound (WAV, FLAC, Ogg or MP3) under the timeline, to compose "
                               "motion to it"));
    QAction *remove = new QAction(Form1::tr("Remove Audio"), menu);
    remove->setObjectName(QStringLiteral("RemoveAudio"));
    remove->setToolTip(Form1::tr("Take the sound away from the timeline; Undo brings it back"));
    // Each item goes in directly above Quit, so the order of the calls is the order shown: load,
    // remove, separator, Quit.
    menu->insertAction(before, load);
    menu->insertAction(before, remove);
    menu->insertSeparator(before);

    // Looks at the path, not at whether there is a sound: a track whose file is missing still has
    // a path, so it can be removed.
    const auto enable = [this, remove] {
        remove->setEnabled(!audioTrack_->state().path.isEmpty());
    };
    // changed() only tells of later changes, so the starting state is set here.
    enable();
    QObject::connect(audioTrack_.get(), &audio::AudioTrack::changed, &context_, enable);
    QObject::connect(load, &QAction::triggered, &context_, [this] { loadAudio(); });
    QObject::connect(remove, &QAction::triggered, controller_.get(),
                     &AudioTrackController::removeAudio);
}

AudioPresenter::~AudioPresenter() = default;

void AudioPresenter::loadAudio()
{
    // The dialog's settings are shared: the other commands find theirs as
    // they left them.
    FileDialogSettings &settings = fileDialog_->settings();
    // A copy, not a reference, since the lines below overwrite the shared settings.
    const FileDialogSettings kept = settings;
    settings.cancelError = true;
    settings.filter = soundFilter();
    settings.filterIndex = 1;
    settings.defaultExt.clear();
    settings.fileName = audioTrack_->state().path;
    settings.flags = 4;
    const bool chosen = fileDialog_->showOpen();
    // Read before the settings are put back, which would overwrite the chosen name.
    const QString path = settings.fileName;
    settings = kept;
    if (chosen)
        controller_->loadAudio(path);
}

} // namespace seq
