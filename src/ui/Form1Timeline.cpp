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
// - ConfigRefresh: labels, limits and the channel count.
// The list's selection model moves the selection and the emulator's cursor;
// the "PC Emu" toggle switches that cursor on and off.

#include "ui/Form1.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace seq {

void Form1::setupTimeline()
{
    ui_.MenuView->setToolTipsVisible(true);
    connect(ui_.ViewTimeline, &QAction::triggered, this, [this] { openTimeline(); });
    ui_.ViewTimeline->setToolTip(QStringLiteral("Open the sequence timeline (Ctrl+T)"));
}

void Form1::openTimeline()
{
    makeTimeline();
    timelineWindow->show();
    timelineWindow->raise();
    timelineWindow->activateWindow();
}

void Form1::makeTimeline()
{
    if (!timelineController) {
        timelineController = std::make_unique<TimelineController>(
            decl_.config, steps(), *channelPanelView, *channelControls, *history);
        TimelineController *timeline = timelineController.get();
        const auto changed = [timeline] { timeline->workChanged(); };
        StepListModel *rows = &steps();
        connect(rows, &QAbstractItemModel::rowsInserted, timeline, changed);
        connect(rows, &QAbstractItemModel::rowsRemoved, timeline, changed);
        connect(rows, &QAbstractItemModel::rowsMoved, timeline, changed);
        connect(rows, &QAbstractItemModel::dataChanged, timeline, changed);
        connect(rows, &QAbstractItemModel::modelReset, timeline, changed);
        connect(rows, &QAbstractItemModel::layoutChanged, timeline, changed);
        connect(&history->stack(), &QUndoStack::indexChanged, timeline, changed);
        connect(history, &EditHistory::workRestored, timeline, changed);
        QItemSelectionModel *selection = steps().selectionModel();
        const auto moved = [timeline] { timeline->selectionChanged(); };
        connect(selection, &QItemSelectionModel::selectionChanged, timeline, moved);
        connect(selection, &QItemSelectionModel::currentChanged, timeline, moved);
        PcEmulator *emulator = pcEmulator.get();
        connect(ui_.CWButtonEmuPC, &CWButton::valueChanged, timeline, [timeline, emulator] {
            timeline->setPlaying(emulator->state() != PcEmulator::State::Idle);
        });
        timeline->setPlaying(emulator->state() != PcEmulator::State::Idle);

        // A child window: disabled whenever the main window is (the dialogs
        // disable it through setEditingEnabled).
        timelinePlayer = std::make_unique<TimelinePlayer>(*timeline, *stepEditing, *pcControl);
        timelineWindow = std::make_unique<TimelineWindow>(*timeline, *timelinePlayer, fileDialog_,
                                                          messenger_, this);
        timelineWindow->attachAudio(*audioTrackController);
        timelineWindow->placeBeside(*this);
        timelineWindow->setPictureTitle([this] {
            const QString path = history->filePath();
            const QString file = path.isEmpty() ? tr("Untitled") : QFileInfo(path).fileName();
            const int sequence = decl_.store.CurrentSequence;
            const QString label = decl_.config.SequenceName[std::size_t(sequence)].trimmed();
            const QString title = tr("%1 \u00B7 Sequence %2").arg(file).arg(sequence);
            return label.isEmpty() ? title : title + QStringLiteral(" \u00B7 ") + label;
        });
        // Undo and redo are the Edit menu's own actions, and their keys work
        // while the timeline has the focus too.
        timelineWindow->addActions({ui_.EditUndo, ui_.EditRedo});

        // "Record": from what the sliders show, until it goes off.
        connect(timelineWindow.get(), &TimelineWindow::recordingStarted, this, [this] {
            std::array<std::uint8_t, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c)
                positions[std::size_t(c)] = std::uint8_t(ui_.CWSlide1[std::size_t(c)]->value());
            // Along a sound the take keeps its lead-in, and its place on the sound.
            liveRecording->start(positions, decl_.config.ChannelCount,
                                 audioTrackController->track().state().hasSound());
            timelineWindow->showRecordNote(!pcControl->PortOpen());
        });
        connect(timelineWindow.get(), &TimelineWindow::recordingStopped, this,
                [this] { liveRecording->stop(timelineWindow->recordingTolerance()); });
        // The PC emulator's steps drive the very channels a move is performed
        // on and would land in the recording: one waits for the other.
        timelineWindow->setRecordRefusal([this] {
            return pcEmulator->state() == PcEmulator::State::Idle
                       ? QString()
                       : tr("The PC emulator is playing: switch \"PC Emu\" off to record");
        });
        connect(ui_.CWButtonEmuPC, &CWButton::valueChanged, timelineWindow.get(), [this](bool on) {
            if (!on)
                timelineWindow->showRecordNote(false);
        });
        // The editor's "Record" shows and switches the same state.
        connect(timelineWindow->recordButton(), &QPushButton::toggled, this,
                [this](bool on) { showRecording(on); });
    }
}

} // namespace seq
