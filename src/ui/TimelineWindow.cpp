/*
 * Builds the timeline window around the plot and keeps its widgets in step with the controller and
 * the player. Input goes from a widget to the controller, the plot or the player; their signals
 * come back to the refresh methods, which rewrite the widgets from the state as it is then. The
 * servo speeds, the zoom and the window's place are read from the settings while the constructor
 * runs, and stored again as they change or as the window hides. Hiding the window from within the
 * program also ends recording and play.
 */
#include "ui/TimelineWindow.h"

#include "controllers/TimelineController.h"
#include "controllers/TimelinePlayer.h"
#include "data/SequenceData.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "ui/ScreenFit.h"
#include "ui/TimelinePicture.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineSpeedTable.h"
#include "ui/WindowRole.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace seq {

namespace {

// The widest a channel's label is shown in the legend, in average characters.
constexpr int kLegendChars = 10;

// A short stroke in the channel's colour on the plot and its line style, for
// the legend.
QIcon channelIcon(int channel, const TimelineColours &colours)
{
    // The stroke runs from x 1 to 21 at mid height, which leaves room for the 2.5 wide pen inside
    // 22 by 12 pixels. The rest stays transparent, so the icon suits any background.
    QPixmap pixmap(22, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(colours.channels[std::size_t(channel)], 2.5, channelLineStyle(channel)));
    p.drawLine(1, 6, 21, 6);
    return QIcon(pixmap);
}

} // namespace

// The constructor reads this key and saveGeometryNow() writes it; going through one function keeps
// the two the same.
QString timelineGeometryKey()
{
    return QStringLiteral("timeline/geometry");
}

QString timelineZoomKey()
{
    return QStringLiteral("timeline/zoom");
}

// The order of the steps matters: the common speed comes before the channels' own, the plot before
// the zoom bar that connects to it, and the widgets before the first call of the refresh methods
// that write to them.
TimelineWindow::TimelineWindow(TimelineController &controller, TimelinePlayer &player,
                               FileDialog *&dialog, Messenger *&messenger, QSettings &settings,
                               QWidget *parent)
    : QWidget(parent, Qt::Window)
    , controller_(controller)
    , player_(player)
    , dialog_(dialog)
    , messenger_(messenger)
    , settings_(settings)
{
    setObjectName(QStringLiteral("TimelineWindow"));
    setWindowTitle(tr("Sequence Timeline"));
    reportAsWindow(staticMetaObject);

    // Two rows of six: the window stays narrow enough for a small screen.
    auto *legend = new QGridLayout;
    legend->setHorizontalSpacing(10);
    legend->setVerticalSpacing(2);
    for (int c = 0; c < kChannels; ++c) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("TimelineLegend_%1").arg(c));
        box->setIcon(channelIcon(c, TimelineColours::fromPalette(palette())));
        // Set before the connect, so taking over the controller's state does not send it back.
        box->setChecked(controller_.channelShown(c));
        connect(box, &QCheckBox::toggled, this,
                [this, c](bool on) { controller_.setChannelShown(c, on); });
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QCheckBox::customContextMenuRequested, this, [this, c, box](QPoint at) {
            // popup() returns at once, so the menu has to live on the heap after this handler
            // ends; it deletes itself when it closes. Being made anew each time, it shows the
            // label as it is now.
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(tr("Speed of %1...").arg(controller_.model().label(c)), this,
                            [this, c] { editChannelSpeed(c); });
            menu->popup(box->mapToGlobal(at));
        });
        legend_[std::size_t(c)] = box;
        // Channel 7 goes to row 1, column 1.
        legend->addWidget(box, c / 6, c % 6);
    }
    // Column 6 holds no box; it takes the spare width, so the boxes stay together at the left.
    legend->setColumnStretch(6, 1);

    auto *speedLabel = new QLabel(tr("Servo speed, all channels (s / 60\u00B0)"), this);
    speed_ = new QDoubleSpinBox(this);
    speed_->setObjectName(QStringLiteral("TimelineServoSpeed"));
    speed_->setAccessibleName(tr("Servo speed (s / 60\u00B0)"));
    speed_->setToolTip(tr("Seconds all servos take to turn 60\u00B0; each one's own from "
                          "\"Speeds\" or the legend's menu"));
    speed_->setRange(ServoSpeed::kFastest, ServoSpeed::kSlowest);
    speed_->setDecimals(2);
    speed_->setSingleStep(0.01);
    speedLabel->setBuddy(speed_);
    // Filled before valueChanged is connected. Otherwise restoring the common speed would run
    // allChannelsSet() and remove the speeds the channels have of their own.
    speed_->setValue(settings_.value(timelineSpeedKey(), ServoSpeed::kDefault).toDouble());
    controller_.setServoSpeed(speed_->value());
    speeds_ = new TimelineSpeedTable(controller_, settings_, this);
    // Lays the channels' own speeds over the common one just given to the controller; the other
    // way round, the common speed would replace them.
    speeds_->restore();
    speeds_->hide();
    // A new common speed replaces every channel's own: the controller takes it, the table shows it
    // and drops the channels' keys, and it is stored for the next start.
    connect(speed_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        controller_.setServoSpeed(value);
        speeds_->allChannelsSet(value);
        settings_.setValue(timelineSpeedKey(), value);
    });
    speedsShown_ = new QPushButton(tr("Speeds"), this);
    speedsShown_->setObjectName(QStringLiteral("TimelineSpeedsShown"));
    speedsShown_->setAccessibleName(tr("Show each servo's speed"));
    speedsShown_->setToolTip(addButtonKey(speedsShown_, QStringLiteral("TimelineSpeedsShownAction"),
                                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                                          tr("Show each servo's own speed")));
    speedsShown_->setCheckable(true);
    // The button starts unchecked and the table hidden, so the two agree from the start and the
    // toggle keeps them so.
    connect(speedsShown_, &QPushButton::toggled, speeds_, &QWidget::setVisible);

    export_ = new QPushButton(tr("Export Picture..."), this);
    export_->setObjectName(QStringLiteral("TimelineExport"));
    export_->setToolTip(addButtonKey(export_, QStringLiteral("TimelineExportAction"),
                                     QKeySequence(Qt::CTRL | Qt::Key_P),
                                     tr("Save the plot as a PNG or SVG picture")));
    connect(export_, &QPushButton::clicked, this, &TimelineWindow::exportPicture);

    plot_ = new TimelinePlot(controller_, this);
    plot_->setPlayer(&player_);

    auto *bar = new QHBoxLayout;
    bar->addLayout(buildPlayBar());
    bar->addStretch(1);
    bar->addWidget(speedLabel);
    bar->addWidget(speed_);
    bar->addWidget(speedsShown_);
    bar->addWidget(export_);

    plot_->setToolTip(
        tr("Click a step to select it, double-click to send it; drag a step's right edge to "
           "change its duration, a point to move it, the strip along the top to play through "
           "the sequence; Left/Right/Home/End select steps, Space plays, Ctrl+wheel zooms"));
    tooShort_ = new QListWidget(this);
    tooShort_->setObjectName(QStringLiteral("TimelineTooShort"));
    tooShort_->setAccessibleName(tr("Steps too short"));
    // Measured in the list's own font, so that an entry about as long as this sample fits without
    // scrolling sideways, whatever the font size.
    tooShort_->setMinimumWidth(tooShort_->fontMetrics().horizontalAdvance(QStringLiteral(
                                   "Step 255, Shoulder: needs 318 ms, lasts 100 ms")) +
                               24);
    tooShort_->setToolTip(tr("Steps that end before a servo arrives; click one to "
                             "select it"));
    // The row is the index the controller expects, because refreshTooShort() fills the list in the
    // order of tooShortListing(). itemActivated below does the same for the keyboard.
    connect(tooShort_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        controller_.activateTooShortEntry(tooShort_->row(item));
    });
    connect(tooShort_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        controller_.activateTooShortEntry(tooShort_->row(item));
    });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("TimelineSplitter"));
    auto *plotColumn = new QWidget(this);
    auto *column = new QVBoxLayout(plotColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plot_, 1);
    column->addLayout(buildZoomBar());
    plotColumn_ = column;
    splitter->addWidget(plotColumn);
    auto *side = new QSplitter(Qt::Vertical, this);
    side->addWidget(tooShort_);
    side->addWidget(speeds_);
    splitter->addWidget(side);
    // Spare width is shared 4 to 1 between the plot and the lists beside it.
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    // A row of its own, so that the window stays narrow enough for a small
    // screen.
    layout->addLayout(buildRecordBar());
    layout->addLayout(buildGridBar());
    layout->addLayout(legend);
    layout->addWidget(splitter, 1);

    // The legend and the table depend on labels and the channel count, so they follow
    // timelineChanged. A preview of a step refreshes just the list of steps too short.
    connect(&controller_, &TimelineController::timelineChanged, this, [this] {
        refreshLegend();
        speeds_->refresh();
        refreshTooShort();
    });
    connect(&controller_, &TimelineController::stepPreviewed, this,
            &TimelineWindow::refreshTooShort);
    refreshLegend();
    refreshTooShort();
    refreshGrid();

    connect(&player_, &TimelinePlayer::playingChanged, this, &TimelineWindow::refreshPlay);
    connect(&player_, &TimelinePlayer::stepPlayed, this, &TimelineWindow::refreshPlay);
    refreshPlay();

    // The size for a first start; a stored geometry then replaces it. With nothing stored,
    // restoreGeometry() gets an empty array and returns false, which geometryRestored_ keeps.
    resize(1000, 460);
    geometryRestored_ = restoreGeometry(settings.value(timelineGeometryKey()).toByteArray());
}

// Gives the button a key through an action of the window and returns the tip with the key added,
// such as "Save the plot as a PNG or SVG picture (Ctrl+P)". The action copies the button's text as
// it is at this call, so the text has to be set before.
QString TimelineWindow::addButtonKey(QAbstractButton *button, const QString &name,
                                     const QKeySequence &key, const QString &tip)
{
    auto *action = new QAction(button->text(), this);
    action->setObjectName(name);
    action->setShortcut(key);
    // A click, so that a disabled button ignores its key as it ignores the mouse.
    connect(action, &QAction::triggered, button, &QAbstractButton::click);
    addAction(action);
    return QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText));
}

QLayout *TimelineWindow::buildZoomBar()
{
    // Makes one action for both the keys and the tool button, so either way runs the same slot of
    // the plot. The tip names the first key of the list, which therefore must not be empty.
    const auto button = [this](const QString &text, const QString &name,
                               const QList<QKeySequence> &keys, const QString &tip,
                               void (TimelinePlot::*zoom)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(name + QStringLiteral("Action"));
        action->setShortcuts(keys);
        action->setToolTip(
            QStringLiteral("%1 (%2)").arg(tip, keys.first().toString(QKeySequence::NativeText)));
        connect(action, &QAction::triggered, plot_, zoom);
        addAction(action);
        auto *tool = new QToolButton(this);
        tool->setObjectName(name);
        tool->setDefaultAction(action);
        tool->setAccessibleName(text);
        return tool;
    };
    // On many keyboards plus needs Shift, so Ctrl+= zooms in as well.
    zoomIn_ =
        button(tr("Zoom In"), QStringLiteral("TimelineZoomIn"),
               {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
               tr("Show less of the sequence, larger"), &TimelinePlot::zoomIn);
    zoomOut_ = button(tr("Zoom Out"), QStringLiteral("TimelineZoomOut"),
                      {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, tr("Show more of the sequence"),
                      &TimelinePlot::zoomOut);
    fit_ = button(tr("Fit"), QStringLiteral("TimelineFit"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
                  tr("Show the whole sequence"), &TimelinePlot::fit);

    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("TimelineScroll"));
    scroll_->setAccessibleName(tr("Time shown"));
    // Moving the bar moves the plot, whose viewChanged leads back to refreshScrollBar(). The
    // blocker there ends the circle.
    connect(scroll_, &QScrollBar::valueChanged, plot_, [this](int ms) { plot_->setStartMs(ms); });
    connect(plot_, &TimelinePlot::viewChanged, this, [this] {
        refreshScrollBar();
        settings_.setValue(timelineZoomKey(), plot_->zoom());
    });
    // A longer or shorter sequence changes the bar's range even where the zoom stays.
    connect(&controller_, &TimelineController::timelineChanged, this,
            &TimelineWindow::refreshScrollBar);
    // Comes after the connections, so a viewChanged from it already reaches the bar. The direct
    // refresh that follows sets the bar up even if the zoom did not change.
    plot_->setZoom(settings_.value(timelineZoomKey(), 1.0).toDouble());
    refreshScrollBar();

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 2, 0, 0);
    bar->addWidget(time_);
    // The large stretch gives the bar nearly all the free width while it is visible.
    bar->addWidget(scroll_, 100);
    bar->addStretch(1); // holds the buttons at the right while the bar is hidden
    bar->addWidget(zoomIn_);
    bar->addWidget(zoomOut_);
    bar->addWidget(fit_);
    return bar;
}

// Sets the bar from the plot, in whole milliseconds. With 10000 ms in all and 2500 shown, the
// range is 0 to 7500, a page 2500 and a single step 250.
void TimelineWindow::refreshScrollBar()
{
    // Both setRange and setValue can change the value. Unblocked, they would send the rounded or
    // clamped time to the plot and shift the part it shows.
    const QSignalBlocker blocker(scroll_);
    const double shown = plot_->shownMs();
    // Rounded up, so that a last fraction of a millisecond can still be reached, and kept at 0
    // when the plot shows more time than the sequence has.
    const int latest = int(std::ceil(std::max(0.0, plot_->sequenceMs() - shown)));
    scroll_->setRange(0, latest);
    scroll_->setPageStep(std::max(1, int(shown)));
    scroll_->setSingleStep(std::max(1, int(shown / 10)));
    // Set after the range, since the bar clamps a value to the range it has at that moment.
    scroll_->setValue(int(std::lround(plot_->startMs())));
    // Zoomed in, there is more than is shown.
    scroll_->setEnabled(latest > 0);
    scroll_->setVisible(plot_->zoom() > 1);
}

// Runs on each step played as well as on start and stop, so the note appears or goes during a play
// when toBoard() changes.
void TimelineWindow::refreshPlay()
{
    // Following a recording, the cursor runs but the play's own Stop does not
    // apply: Record ends it.
    const bool playing = player_.isPlaying() && player_.sends();
    play_->setText(playing ? tr("Stop") : tr("Play"));
    play_->setAccessibleName(play_->text());
    playNote_->setVisible(playing && !player_.toBoard());
}

void TimelineWindow::editChannelSpeed(int channel)
{
    // Checking the button shows the table through its toggled signal and keeps the button true to
    // it. The row is given the focus after that.
    speedsShown_->setChecked(true);
    speeds_->editChannel(channel);
}

void TimelineWindow::refreshLegend()
{
    const TimelineModel &model = controller_.model();
    for (int c = 0; c < kChannels; ++c) {
        QCheckBox *box = legend_[std::size_t(c)];
        // A long label is cut short here, the whole of it in the tooltip, so
        // that twelve labels of 255 characters keep the window on a screen.
        const QString label = model.label(c);
        const QString shown = box->fontMetrics().elidedText(
            label, Qt::ElideRight, box->fontMetrics().averageCharWidth() * kLegendChars);
        box->setText(shown);
        // An empty tooltip clears one left from an earlier, longer label.
        box->setToolTip(shown == label ? QString() : label);
        box->setAccessibleName(tr("Show %1").arg(label));
        // Boxes past the channel count are hidden but keep their check mark.
        box->setVisible(c < model.channelCount());
    }
}

void TimelineWindow::refreshTooShort()
{
    const QStringList &texts = controller_.tooShortListing();
    // Refilling would lose the list's current row and scroll position, so an unchanged listing
    // leaves it alone.
    if (texts == shownTexts_)
        return;
    shownTexts_ = texts;
    tooShort_->clear();
    tooShort_->addItems(texts);
}

void TimelineWindow::saveGeometryNow()
{
    settings_.setValue(timelineGeometryKey(), saveGeometry());
}

void TimelineWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        const TimelineColours colours = TimelineColours::fromPalette(palette());
        // The icons are pixmaps with the colours painted in, so they don't follow the palette and
        // have to be drawn again.
        for (int c = 0; c < kChannels; ++c)
            legend_[std::size_t(c)]->setIcon(channelIcon(c, colours));
    }
    QWidget::changeEvent(event);
}

void TimelineWindow::closeEvent(QCloseEvent *event)
{
    // Unchecking the button ends a recording as a click on it would, and does nothing when it is
    // off already. Accepting the event hides the window, so hideEvent() then goes through the same
    // steps once more.
    record_->setChecked(false);
    player_.stop();
    saveGeometryNow();
    event->accept();
}

// Checked at every show, since screens can be unplugged or rearranged while the window is hidden.
void TimelineWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToScreens(*this); // the place remembered may be off every screen now
}

void TimelineWindow::hideEvent(QHideEvent *event)
{
    // Closed or hidden by the program: the play ends with the window. A
    // window the user only minimized plays on.
    if (!event->spontaneous()) {
        record_->setChecked(false);
        player_.stop();
    }
    // Saved for a minimized window too, so its place is kept even if it is not shown again.
    saveGeometryNow();
    QWidget::hideEvent(event);
}

} // namespace seq
