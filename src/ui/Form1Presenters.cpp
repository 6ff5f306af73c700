// The main window's parts beyond its controls: the session, the presenters
// made over it (in the order their constructors' arguments allow), the seams
// and the procedures the presenters share.

#include "history/EditHistory.h"
#include "link/Link.h"
#include "ui/Form1.h"

#include "data/SequenceData.h"
#include "emulation/HiTimer.h"
#include "files/SettingsFile.h"
#include "flash/FlashOperations.h"
#include "session/WorkSession.h"
#include "ui/AudioPresenter.h"
#include "ui/BulkEditsPresenter.h"
#include "ui/CaptionPresenter.h"
#include "ui/ChannelPanelPresenter.h"
#include "ui/EmulatorPanelPresenter.h"
#include "ui/FileMenuPresenter.h"
#include "ui/FlashPanelPresenter.h"
#include "ui/HelpMenu.h"
#include "ui/HistoryPresenter.h"
#include "ui/LinkPresenter.h"
#include "ui/RecordingPresenter.h"
#include "ui/StepListPresenter.h"
#include "ui/TimelinePresenter.h"
#include "ui/UnsavedWorkPresenter.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

namespace seq {

// Defaulted here, where the included headers complete the types: destroying a unique_ptr needs the
// full type of what it owns.
Form1::~Form1() = default;

// Makes the views, then the session over them, and must run before buildPresenters and startUp,
// which both use session_. messenger_ and fileDialog_ are dereferenced here, so they must be set
// by then. port_ and endProgram get their values after the views are made, so no view may rely on
// them while it is being constructed.
void Form1::buildSession()
{
    // The views the session's parts talk to come first: they outlive it.
    captions_ = std::make_unique<CaptionPresenter>(ui_);
    historyView_ = makeHistoryView(*this, ui_, *captions_);
    linkView_ = makeLinkView(*this, ui_, endProgram);
    flashView_ = makeFlashView(*this, ui_, *captions_, *emulatorTimer, port_);
    filesView_ = makeFilesView(*this, *captions_);
    session_ = std::make_unique<WorkSession>(
        decl_, SessionViews{*linkView_, *linkView_, *flashView_, *filesView_, *messenger_,
                            *fileDialog_, historyView_.get()});
    port_ = &session_->port();
    ui_.ListSequence->setSteps(&session_->steps());
}

// The order follows the arguments: link_ supplies the PcControl for emulator_ and timeline_,
// channels_ the navigation and step editing, edits_ the live recording, and audio_ its controller.
// recording_ needs timeline_, and unsaved_ needs fileMenu_. Moving one above its supplier would
// dereference a null unique_ptr.
void Form1::buildPresenters()
{
    WorkSession &session = *session_;
    StepListModel &steps = session.steps();
    EditHistory &history = *session.history();
    // Overwrites whatever was set before, so a replacement through setEndProgram has to come after
    // this call.
    endProgram = [] { QCoreApplication::exit(0); };

    addUndoActions(ui_, history); // first in the "Edit" menu
    link_ = std::make_unique<LinkPresenter>(*this, ui_, decl_.flags, session.port(), session.link(),
                                            *linkView_);
    PcControl &pcControl = link_->pcControl();
    connect(ui_.Quit, &QAction::triggered, this, &Form1::quit);
    channels_ = std::make_unique<ChannelPanelPresenter>(*this, ui_, *captions_, decl_, steps,
                                                        session.link(), history);
    stepList_ = std::make_unique<StepListPresenter>(ui_, decl_.store, steps, *channels_,
                                                    channels_->navigation(), history);
    flash_ = std::make_unique<FlashPanelPresenter>(*this, ui_, session.flash());
    edits_ = std::make_unique<BulkEditsPresenter>(*this, ui_, *captions_, decl_, steps,
                                                  session.link(), history);
    emulator_ = std::make_unique<EmulatorPanelPresenter>(*this, ui_, decl_, steps,
                                                         channels_->stepEditing(), pcControl,
                                                         *emulatorTimer, edits_->liveRecording());
    audio_ = std::make_unique<AudioPresenter>(*this, ui_, history, fileDialog_);
    timeline_ = std::make_unique<TimelinePresenter>(
        *this, ui_, decl_, steps, history, *channels_, pcControl, emulator_->pcEmulator(),
        edits_->liveRecording(), audio_->controller(), fileDialog_, messenger_, settings_);
    recording_ = std::make_unique<RecordingPresenter>(*this, ui_, *timeline_,
                                                      edits_->stepSimplifying(), settings_);
    fileMenu_ = std::make_unique<FileMenuPresenter>(*this, ui_, decl_, session, history,
                                                    channels_->stepEditing(), audio_->controller(),
                                                    fileDialog_, messenger_);
    unsaved_ = std::make_unique<UnsavedWorkPresenter>(*this, decl_, steps, history, *fileMenu_,
                                                      audio_->controller(), messenger_);
    addHelpMenu(*this, [this] { timeline_->window(); });
}

// Puts the shared state at its starting values: transfer flags off, an empty step store and the
// default configuration. It needs the session and captions_ from buildSession.
void Form1::startUp()
{
    decl_.counters.SaveBufferCounter = 0;
    // The emulator's timer got its 20 ms start interval before the setups.
    decl_.flags.FlashReading = false;
    decl_.flags.FlashProgramming = false;
    decl_.flags.AbortRequested = false;
    decl_.flags.FlashErasing = false;
    decl_.config.ChannelCount = kChannels;
    session_->steps().resetStore();
    DefaultConfig(decl_.config);
    // Comes last because it copies labels, channel count and sequence name out of the
    // configuration filled just above.
    ConfigRefresh();
}

// Null brings back the default messenger, so messenger_ can be dereferenced without a check as
// long as the default exists. setFileDialog follows the same rule.
void Form1::setMessenger(Messenger *messenger)
{
    messenger_ = messenger ? messenger : defaultMessenger_.get();
}

void Form1::setFileDialog(FileDialog *dialog)
{
    fileDialog_ = dialog ? dialog : defaultFileDialog_.get();
}

void Form1::setEndProgram(std::function<void()> end)
{
    endProgram = std::move(end);
}

void Form1::rememberFileLocations(QSettings *settings)
{
    fileMenu_->rememberLocations(settings);
}

// Call it after buildPresenters, since rememberFileLocations goes through fileMenu_.
void Form1::useSettings(SettingsFile &file)
{
    settings_ = &file.settings();
    // The settings belong to `file`, which may go away before the window. Falling back to the
    // default then keeps settings_ from dangling.
    connect(settings_, &QObject::destroyed, this, [this] { settings_ = defaultSettings_.get(); });
    rememberFileLocations(&file.settings());
    // The zero timer delays the message until the event loop runs, so start-up is not held up by
    // it. The text is captured by value because `file` may be gone by then.
    if (file.usesDefaults())
        QTimer::singleShot(0, this,
                           [this, problem = file.problem()] { inform(programTitle(), problem); });
}

void Form1::keepRecoveryCopies(const QString &folder)
{
    unsaved_->keepRecoveryCopies(folder);
}

// The ending decides the flag handed to loadGivenFile, whatever its case: "arm.CFG" gives true,
// "arm.txt" false. The question shows the bare file name without its folder.
void Form1::openFile(const QString &path)
{
    // Work restored at the start is not given up unasked: the question names
    // the file it would be given up for.
    fileMenu_->loadGivenFile(path, path.endsWith(QStringLiteral(".cfg"), Qt::CaseInsensitive),
                             tr("The sequences have unsaved changes. Save them before opening %1?")
                                 .arg(QFileInfo(path).fileName()));
}

void Form1::rememberFlashPreferences(QSettings *settings)
{
    flash_->rememberPreferences(settings);
}

// Brings the channel controls and the sequence name in line with decl_.config; call it after each
// change there. Hidden channels get their labels too, so they are right when the count grows.
void Form1::ConfigRefresh()
{
    for (int c = 0; c < kChannels; ++c) {
        ui_.LabelChannels[c]->setText(decl_.config.ChannelLabel[c]);
        ui_.CWSlide1[c]->setCaption(decl_.config.ChannelLabel[c]);
        // With a ChannelCount of 6, channels 0 to 5 are shown and those from index 6 on are
        // hidden.
        const bool shown = c < decl_.config.ChannelCount;
        ui_.CWSlide1[c]->setVisible(shown);
        ui_.channelBoxes[c]->setVisible(shown);
        ui_.angleBox(c)->setVisible(shown);
    }
    captions_->showSequenceName(decl_.config.SequenceName[decl_.store.CurrentSequence]);
    // timeline_ is still null until buildPresenters has made it, and a refresh before that is
    // allowed.
    if (timeline_)
        timeline_->workChanged();
}

// The byte caption is updated even when the data is too large, so the figure is already on view
// behind the message.
void Form1::showOffsetReport(const OffsetReport &report)
{
    captions_->showBytes(report.byteCaption);
    if (report.tooLarge)
        inform(programTitle(), outOfMemoryMessage());
}

// Qt keeps a widget's own disabled state apart from its parent's. A frame disabled here stays
// disabled if just the window is enabled again, so both directions must go through this method.
void Form1::setEditingEnabled(bool enabled)
{
    setEnabled(enabled);
    ui_.FrameBuffEdit->setEnabled(enabled);
    ui_.ListSequence->setEnabled(enabled);
    ui_.FrameMan->setEnabled(enabled);
    ui_.FramePCEmu->setEnabled(enabled);
}

void Form1::quit()
{
    // The question runs the event loop: a transfer that waits meanwhile goes
    // on, and after "Cancel" every command works as before.
    if (!unsaved_->mayEnd())
        return;
    // The transfer is ended before PcControl ends the program, and after the question, so that
    // "Cancel" leaves it running.
    session_->flash().shutdown();
    link_->pcControl().Quit();
}

// Closing asks the same question as quit(). When the user declines, the event is ignored and
// `closing` is not emitted, so its listeners can take the signal as final.
void Form1::closeEvent(QCloseEvent *event)
{
    if (!unsaved_->mayEnd()) {
        event->ignore();
        return;
    }
    // Directly connected slots finish inside this call, while the window and its parts still
    // exist.
    Q_EMIT closing();
    event->accept();
}

} // namespace seq
