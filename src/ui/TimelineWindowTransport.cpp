// The timeline window's transport: "Play"/"Stop" (Space), "Loop", the play
// cursor to the start and the end (Home, End) and the time readout.

#include "ui/TimelineWindow.h"

#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "ui/TimelinePlot.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace seq {

namespace {

// How often the readout follows the play, in ms.
constexpr int kTimeFrameMs = 40;

// The transport's row: Home and End while one of its buttons has the focus
// (a button leaves those keys to it).
class TransportRow : public QWidget {
public:
    // Both functions must be set, as keyPressEvent calls them without a check.
    TransportRow(std::function<void()> home, std::function<void()> end, QWidget *parent)
        : QWidget(parent)
        , home_(std::move(home))
        , end_(std::move(end))
    {
    }

protected:
    // Qt hands a key the focused button ignores to its parent, which is this row. Only the bare
    // keys count: Shift+Home, or Home from the number pad with its keypad modifier, goes to the
    // base class and so on to the window.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier)
            home_();
        else if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier)
            end_();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> home_;
    std::function<void()> end_;
};

} // namespace

QString timelineLoopKey()
{
    return QStringLiteral("timeline/loop");
}

// Needs plot_ to exist already, and must itself run before buildRecordBar and buildZoomBar, which
// use loop_ and time_. The returned layout holds the row and the note but not time_.
QLayout *TimelineWindow::buildPlayBar()
{
    // The row's keys and the two tool buttons share these lambdas, so both ways move the selection
    // together with the cursor. They capture only `this`, so the copies the row and the
    // connections keep stay valid after this method returns.
    const auto toHome = [this] {
        controller_.selectFirst();
        controller_.setPlayCursor(0);
    };
    const auto toEnd = [this] {
        controller_.selectLast();
        // The length is read at each press, so the jump is right after the steps have changed.
        controller_.setPlayCursor(controller_.lengthMs());
    };
    auto *row = new TransportRow(toHome, toEnd, this);
    row->setObjectName(QStringLiteral("TimelineTransport"));

    play_ = new QPushButton(tr("Play"), row);
    play_->setObjectName(QStringLiteral("TimelinePlay"));
    play_->setAccessibleName(tr("Play"));
    play_->setToolTip(tr("Play the sequence from the selected step in real time (Space)"));
    connect(play_, &QPushButton::clicked, &player_, &TimelinePlayer::toggle);
    // A disabled button sends no click, but this signal and the Space action below do not pass
    // through the button. They must ask for its state themselves, or the play could start during a
    // recording, when recordToggled has disabled play_.
    connect(plot_, &TimelinePlot::playKeyPressed, this, [this] {
        if (play_->isEnabled())
            player_.toggle();
    });
    // Space anywhere in the window: a text field that has the focus takes
    // the key for itself first (it accepts the shortcut override).
    auto *space = new QAction(tr("Play or Stop"), this);
    space->setObjectName(QStringLiteral("TimelinePlayAction"));
    space->setShortcut(QKeySequence(Qt::Key_Space));
    // The key works whichever widget of this window has the focus, but not while another window is
    // active.
    space->setShortcutContext(Qt::WindowShortcut);
    connect(space, &QAction::triggered, this, [this] {
        if (play_->isEnabled())
            player_.toggle();
    });
    addAction(space);

    loop_ = new QPushButton(tr("Loop"), row);
    loop_->setObjectName(QStringLiteral("TimelineLoop"));
    loop_->setAccessibleName(tr("Loop"));
    loop_->setToolTip(addButtonKey(loop_, QStringLiteral("TimelineLoopAction"),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                                   tr("Play again from step 0 after the last step")));
    loop_->setCheckable(true);
    // Restored before toggled is connected, so loading does not write the setting again. For the
    // same reason the player hears nothing of it and is told by hand in the next line.
    loop_->setChecked(settings_.value(timelineLoopKey(), false).toBool());
    player_.setLoop(loop_->isChecked());
    connect(loop_, &QPushButton::toggled, this, [this](bool on) {
        player_.setLoop(on);
        settings_.setValue(timelineLoopKey(), on);
    });

    // `key` is only text for the tooltip; the keys themselves are handled by TransportRow.
    const auto tool = [row](const QString &text, const QString &name, const QString &what,
                            const QString &key) {
        auto *button = new QToolButton(row);
        button->setObjectName(name);
        button->setText(text);
        button->setAccessibleName(what);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(what, key));
        return button;
    };
    home_ =
        tool(tr("|<"), QStringLiteral("TimelineHome"), tr("Play cursor to the start"), tr("Home"));
    connect(home_, &QToolButton::clicked, this, toHome);
    end_ = tool(tr(">|"), QStringLiteral("TimelineEnd"), tr("Play cursor to the end"), tr("End"));
    connect(end_, &QToolButton::clicked, this, toEnd);

    // Shown under the plot, beside the zoom (buildZoomBar).
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("TimelineTime"));
    time_->setToolTip(tr("Play cursor / length of the timeline (minutes:seconds.milliseconds)"));
    time_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    timeFrames_ = new QTimer(this);
    // The timer runs only during the play: every 40 ms makes 25 readouts a second. At rest the
    // controller's signals are enough.
    timeFrames_->setInterval(kTimeFrameMs);
    connect(timeFrames_, &QTimer::timeout, this, &TimelineWindow::refreshTime);
    connect(&controller_, &TimelineController::cursorsChanged, this, &TimelineWindow::refreshTime);
    connect(&controller_, &TimelineController::timelineChanged, this, &TimelineWindow::refreshTime);
    connect(&player_, &TimelinePlayer::stepPlayed, this, &TimelineWindow::refreshTime);
    connect(&player_, &TimelinePlayer::playingChanged, this, [this](bool playing) {
        if (playing)
            timeFrames_->start();
        else
            timeFrames_->stop();
        // Needed after a stop as well: refreshTime then takes its time from the controller instead
        // of the player, and no further tick would show it.
        refreshTime();
    });

    playNote_ = new QLabel(tr("No port open: playing the picture only"), this);
    playNote_->setObjectName(QStringLiteral("TimelinePlayNote"));
    // With an ignored width the note is cut short rather than making the window wider.
    playNote_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    // The buttons must stay children of `row`, or their unused Home and End would not reach its
    // keyPressEvent.
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(home_);
    buttons->addWidget(play_);
    buttons->addWidget(end_);
    buttons->addWidget(loop_);
    auto *bar = new QHBoxLayout;
    bar->addWidget(row);
    bar->addWidget(playNote_);
    // Fills the readout once by hand, as no signal has come yet; time_ must exist by now.
    refreshTime();
    return bar;
}

void TimelineWindow::refreshTime()
{
    // During the play the player knows the running time; otherwise the readout shows where the
    // play would start.
    const double cursor = player_.isPlaying() ? player_.cursorMs() : controller_.playStartMs();
    const QString at = TimelineController::clockText(cursor);
    const QString total = TimelineController::clockText(controller_.lengthMs());
    time_->setText(QStringLiteral("%1 / %2").arg(at, total));
    // Screen readers get the time as words, since the label shows only two figures and a slash.
    time_->setAccessibleName(tr("Time %1 of %2").arg(at, total));
}

} // namespace seq
