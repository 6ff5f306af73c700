// The sequence timeline window ("View" / "Timeline", Ctrl+T) and how it
// learns of every change of the shown sequence.
//
// One mechanism: everything that can change what the timeline shows calls
// TimelineController::workChanged(), which marks the model stale and rebuilds
// it once, on the next pass of the event loop (or when it is next looked at).
// The callers are
// - the step list's model (rows inserted, removed, changed, reset, moved):
//   every edit, load, read, sequence switch, break mark and undo of the rows;
// - the edit history's stack index and workRestored: every change made inside
//   a ChangeScope and every undo and redo, including those of the
//   configuration;
// - the window's ConfigRefresh (workChanged): labels, limits and the channel
//   count.
// The list's selection model moves the selection and the emulator's cursor;
// the "PC Emu" toggle switches that cursor on and off.

#include "ui/TimelinePresenter.h"

#include "controllers/AudioTrackController.h"
#include "emulation/PcEmulator.h"
#include "history/EditHistory.h"
#include "link/PcControl.h"
#include "recording/LiveRecording.h"
#include "ui/ChannelPanelPresenter.h"
#include "ui/Form1.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace seq {

TimelinePresenter::TimelinePresenter(Form1 &window, Form1Controls &controls,
                                     Declaration &declaration, StepListModel &steps,
                                     EditHistory &history, ChannelPanelPresenter &channels,
                                     PcControl &pcControl, PcEmulator &emulator,
                                     LiveRecording &recording, AudioTrackController &audio,
                                     FileDialog *&dialog, Messenger *&messenger,
                                     QSettings *&settings)
    : form_(window)
    , ui_(controls)
    , decl_(declaration)
    , steps_(steps)
    , history_(history)
    , channels_(channels)
    , pcControl_(pcControl)
    , pcEmulator_(emulator)
    , liveRecording_(recording)
    , audio_(audio)
    , fileDialog_(dialog)
    , messenger_(messenger)
    , settings_(settings)
{
    ui_.MenuView->setToolTipsVisible(true);
    connect(ui_.ViewTimeline, &QAction::triggered, this, [this] { open(); });
    ui_.ViewTimeline->setToolTip(tr("Open the sequence timeline (Ctrl+T)"));
}

TimelinePresenter::~TimelinePresenter() = default;

void TimelinePresenter::open()
{
    make();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

TimelineWindow &TimelinePresenter::window()
{
    make();
    return *window_;
}

TimelineController &TimelinePresenter::controller()
{
    make();
    return *controller_;
}

TimelinePlayer &TimelinePresenter::player()
{
    make();
    return *player_;
}

void TimelinePresenter::workChanged()
{
    if (controller_)
        controller_->workChanged();
}

void TimelinePresenter::make()
{
    if (!controller_) {
        controller_ = std::make_unique<TimelineController>(decl_.config, steps_, channels_,
                                                           channels_.channelControls(), history_);
        TimelineController *timeline = controller_.get();
        const auto changed = [timeline] { timeline->workChanged(); };
        StepListModel *rows = &steps_;
        connect(rows, &QAbstractItemModel::rowsInserted, timeline, changed);
        connect(rows, &QAbstractItemModel::rowsRemoved, timeline, changed);
        connect(rows, &QAbstractItemModel::rowsMoved, timeline, changed);
        connect(rows, &QAbstractItemModel::dataChanged, timeline, changed);
        connect(rows, &QAbstractItemModel::modelReset, timeline, changed);
        connect(rows, &QAbstractItemModel::layoutChanged, timeline, changed);
        connect(&history_.stack(), &QUndoStack::indexChanged, timeline, changed);
        connect(&history_, &EditHistory::workRestored, timeline, changed);
        QItemSelectionModel *selection = steps_.selectionModel();
        const auto moved = [timeline] { timeline->selectionChanged(); };
        connect(selection, &QItemSelectionModel::selectionChanged, timeline, moved);
        connect(selection, &QItemSelectionModel::currentChanged, timeline, moved);
        PcEmulator *emulator = &pcEmulator_;
        connect(ui_.CWButtonEmuPC, &CWButton::valueChanged, timeline, [timeline, emulator] {
            timeline->setPlaying(emulator->state() != PcEmulator::State::Idle);
        });
        timeline->setPlaying(emulator->state() != PcEmulator::State::Idle);

        // A child window: disabled whenever the main window is (the dialogs
        // disable it through setEditingEnabled).
        player_ = std::make_unique<TimelinePlayer>(*timeline, channels_.stepEditing(), pcControl_);
        window_ = std::make_unique<TimelineWindow>(*timeline, *player_, fileDialog_, messenger_,
                                                   *settings_, &form_);
        window_->attachAudio(audio_);
        window_->placeBeside(form_);
        window_->setPictureTitle([this] {
            const QString path = history_.filePath();
            const QString file = path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName();
            const int sequence = decl_.store.CurrentSequence;
            const QString label = decl_.config.SequenceName[std::size_t(sequence)].trimmed();
            const QString title = tr("%1 \u00B7 Sequence %2").arg(file).arg(sequence);
            return label.isEmpty() ? title : title + QStringLiteral(" \u00B7 ") + label;
        });
        // Undo and redo are the Edit menu's own actions, and their keys work
        // while the timeline has the focus too.
        window_->addActions({ui_.EditUndo, ui_.EditRedo});

        // "Record": from what the sliders show, until it goes off.
        connect(window_.get(), &TimelineWindow::recordingStarted, this, [this] {
            std::array<std::uint8_t, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c)
                positions[std::size_t(c)] = std::uint8_t(ui_.CWSlide1[std::size_t(c)]->value());
            // Along a sound the take keeps its lead-in, and its place on the sound.
            liveRecording_.start(positions, decl_.config.ChannelCount,
                                 audio_.track().state().hasSound());
            window_->showRecordNote(!pcControl_.PortOpen());
        });
        connect(window_.get(), &TimelineWindow::recordingStopped, this,
                [this] { liveRecording_.stop(window_->recordingTolerance()); });
        // The PC emulator's steps drive the very channels a move is performed
        // on and would land in the recording: one waits for the other.
        window_->setRecordRefusal([this] {
            return pcEmulator_.state() == PcEmulator::State::Idle
                       ? QString()
                       : tr("The PC emulator is playing: switch \"PC Emu\" off to record");
        });
        connect(ui_.CWButtonEmuPC, &CWButton::valueChanged, window_.get(), [this](bool on) {
            if (!on)
                window_->showRecordNote(false);
        });
        // The editor's "Record" shows and switches the same state.
        connect(window_->recordButton(), &QPushButton::toggled, this,
                [this](bool on) { Q_EMIT recordingSwitched(on); });
    }
}

} // namespace seq
