/*
 * Builds a fixed set of panels once and afterwards only rewrites the widgets in them. The
 * constructor stacks four panels in a scroll area, and the build methods fill the member pointers
 * that showMotion() and showState() use unchecked, so they have to run before the first refresh.
 * After that, data flows from the model to the widgets: motionChanged moves the dials, and
 * stateChanged rewrites the labels, flash cells and log. m_shownLog keeps the last log text, which
 * tells whether the view needs refilling.
 */
#include "board-sim/window/BoardWindow.h"

#include "board-sim/BoardSimulator.h"
#include "board-sim/window/ServoDial.h"

#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace seq::sim {

namespace {

// Qt reports a plain QWidget as a client area even when it is a window of its
// own; the board's window reports the role of a window and its title.
QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Returning nullptr leaves the object to Qt's other factories and defaults, so a BoardWindow
    // embedded in another widget is not reported as a window.
    if (!widget || !widget->isWindow() ||
        className != QLatin1String(BoardWindow::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

constexpr int kDialColumns = 6;
constexpr int kSequenceColumns = 8;
constexpr int kLogRows = 7;

QLabel *newLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QString modeStyle(BoardViewModel::Mode mode)
{
    // Grey stands for every mode that is neither PcControl nor Playing.
    const char *background = "#6b7785";
    if (mode == BoardViewModel::Mode::PcControl)
        background = "#2e7d32";
    else if (mode == BoardViewModel::Mode::Playing)
        background = "#b85c00";
    return QStringLiteral("QLabel { background: %1; color: white; border-radius: 6px;"
                          " padding: 4px 10px; font-weight: bold; }")
        .arg(QLatin1String(background));
}

} // namespace

BoardWindow::BoardWindow(BoardSimulator &board, QWidget *parent)
    : QWidget(parent)
    , m_model(board)
{
    setObjectName(QStringLiteral("BoardWindow"));
    // The static initializer installs the factory once per process, however many windows are made;
    // the comma expression supplies a value because installFactory() returns nothing.
    static const bool reportedAsWindow = (QAccessible::installFactory(&windowInterface), true);
    Q_UNUSED(reportedAsWindow);
    // The panels keep their size; a screen smaller than they are gets
    // scroll bars that reach all of them.
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setSpacing(8);
    // The build methods parent their panels to this window; addWidget() moves them under
    // m_content, so they scroll with it.
    layout->addWidget(buildHeader());
    layout->addWidget(buildDials());
    layout->addWidget(buildFlash());
    layout->addWidget(buildLog());
    // This also resizes m_content when a longer text changes the layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("BoardScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(m_content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);

    connect(&m_model, &BoardViewModel::motionChanged, this, &BoardWindow::showMotion);
    connect(&m_model, &BoardViewModel::stateChanged, this, &BoardWindow::showState);
    // Signals emitted before the connections were made never reach the window, so the first values
    // are fetched here.
    showMotion();
    showState();
}

QSize BoardWindow::sizeHint() const
{
    // QScrollArea caps its own size hint, so the content is asked directly.
    return m_content->sizeHint();
}

void BoardWindow::fitToScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    // Room for the frame the window manager adds, which is not known yet.
    const QSize room = screen->availableGeometry().size() - QSize(16, 40);
    // Width and height are limited separately: with 1366 by 728 available the room is 1350 by 688,
    // and a hint of 700 by 900 becomes 700 by 688.
    resize(sizeHint().boundedTo(room));
}

// Members are destroyed before ~QWidget deletes the children, so m_model is gone by then and a
// child's destructor must not use it.
BoardWindow::~BoardWindow() = default;

QWidget *BoardWindow::buildHeader()
{
    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);

    QLabel *title = newLabel(QStringLiteral("BoardTitle"), header);
    title->setText(tr("Virtual servo board"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);

    m_comm = newLabel(QStringLiteral("CommLabel"), header);
    // The font is still bold here, and the factor applies to the enlarged title: a 10 point
    // default gives a 14 point title and 12.6 points for this label.
    font.setPointSizeF(title->font().pointSizeF() * 0.9);
    m_comm->setFont(font);
    m_comm->setStyleSheet(QStringLiteral("QLabel { color: #1d4f91; }"));
    m_comm->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_device = newLabel(QStringLiteral("DeviceLabel"), header);
    m_device->setStyleSheet(QStringLiteral("QLabel { color: #5f6b78; }"));
    m_device->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_mode = newLabel(QStringLiteral("ModeLabel"), header);
    m_mode->setAlignment(Qt::AlignCenter);
    m_mode->setMinimumWidth(260);

    grid->addWidget(title, 0, 0);
    grid->addWidget(m_mode, 0, 1, Qt::AlignRight);
    grid->addWidget(m_comm, 1, 0, 1, 2);
    grid->addWidget(m_device, 2, 0, 1, 2);
    return header;
}

QWidget *BoardWindow::buildDials()
{
    auto *box = new QGroupBox(tr("Servos"), this);
    box->setObjectName(QStringLiteral("ServoBox"));
    auto *grid = new QGridLayout(box);
    grid->setSpacing(2);
    for (int c = 0; c < kBoardChannels; ++c) {
        m_dials[c] = new ServoDial(c, box);
        // Row-major order: channel 7 lands in row 1, column 1.
        grid->addWidget(m_dials[c], c / kDialColumns, c % kDialColumns);
    }
    QLabel *legend = newLabel(QStringLiteral("ServoLegend"), box);
    legend->setText(tr("The horn shows where a servo is, the orange mark where it is told to go; "
                       "a servo turns about 60\u00B0 in 0.15 s."));
    legend->setWordWrap(true);
    legend->setStyleSheet(QStringLiteral("QLabel { color: #5f6b78; }"));
    // Row 2 is free because twelve dials in six columns fill rows 0 and 1; more channels or fewer
    // columns would run into the legend.
    grid->addWidget(legend, 2, 0, 1, kDialColumns);
    return box;
}

QGroupBox *BoardWindow::buildFlash()
{
    auto *box = new QGroupBox(tr("Flash: steps stored in each sequence"), this);
    box->setObjectName(QStringLiteral("FlashBox"));
    auto *grid = new QGridLayout(box);
    grid->setSpacing(3);
    m_flashBar = new QProgressBar(box);
    m_flashBar->setObjectName(QStringLiteral("FlashBar"));
    // The range is set only here. QProgressBar ignores a value outside it, so showState() has to
    // pass bytes within this capacity.
    m_flashBar->setRange(0, BoardViewModel::flashCapacity());
    grid->addWidget(m_flashBar, 0, 0, 1, kSequenceColumns);
    for (int s = 0; s < kBoardSequences; ++s) {
        m_stepCounts[s] = newLabel(QStringLiteral("StepCount_%1").arg(s), box);
        m_stepCounts[s]->setAlignment(Qt::AlignCenter);
        m_stepCounts[s]->setMinimumWidth(70);
        // The 1 keeps row 0 for the bar: sequence 7 ends row 1, and an index of 8 starts row 2.
        grid->addWidget(m_stepCounts[s], 1 + s / kSequenceColumns, s % kSequenceColumns);
    }
    return box;
}

QGroupBox *BoardWindow::buildLog()
{
    auto *box = new QGroupBox(tr("What the board was told"), this);
    box->setObjectName(QStringLiteral("LogBox"));
    auto *column = new QVBoxLayout(box);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_lastBytes = newLabel(QStringLiteral("LastBytes"), box);
    m_lastBytes->setFont(fixed);
    m_lastBytes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_log = new QPlainTextEdit(box);
    m_log->setObjectName(QStringLiteral("BoardLog"));
    m_log->setReadOnly(true);
    m_log->setFont(fixed);
    // The metrics come from the widget's font, so the fixed font has to be set first. Lines beyond
    // kLogRows are reached by scrolling.
    m_log->setFixedHeight(m_log->fontMetrics().lineSpacing() * kLogRows + 12);
    column->addWidget(m_lastBytes);
    column->addWidget(m_log);
    return box;
}

void BoardWindow::showMotion()
{
    for (int c = 0; c < kBoardChannels; ++c) {
        const ServoMotion &servo = m_model.servo(c);
        // Every dial is passed its state on each signal; setState() returns early for those that
        // did not change, so only moving ones repaint.
        m_dials[c]->setState(servo.angle(), servo.target());
    }
}

void BoardWindow::showState()
{
    m_comm->setText(m_model.commText());
    QString device = m_model.devicePath();
    if (!m_model.linkName().isEmpty())
        device += tr(" \u00B7 link %1 in the port folder").arg(m_model.linkName());
    m_device->setText(device);
    setWindowTitle(m_model.commEntry() > 0
                       ? tr("Virtual board \u00B7 Comm%1").arg(m_model.commEntry())
                       : tr("Virtual board"));

    m_mode->setText(m_model.modeText());
    m_mode->setStyleSheet(modeStyle(m_model.mode()));

    m_flashBar->setValue(m_model.flashBytesUsed());
    // QProgressBar expands %p, %v and %m in a format, so such sequences in flashText() would be
    // replaced.
    m_flashBar->setFormat(m_model.flashText());
    for (int s = 0; s < kBoardSequences; ++s) {
        const int count = m_model.stepCount(s);
        QLabel *cell = m_stepCounts[s];
        cell->setText(tr("Seq %1: %2").arg(s).arg(count));
        const bool playing = m_model.playingSequence() == s;
        // Playing is tested first, so a playing sequence keeps its highlight even with a count of
        // 0.
        cell->setStyleSheet(playing ? QStringLiteral("QLabel { background: #b85c00; color: white;"
                                                     " border-radius: 4px; font-weight: bold; }")
                            : count == 0 ? QStringLiteral("QLabel { color: #9aa4ae; }")
                                         : QStringLiteral("QLabel { font-weight: bold; }"));
    }

    m_lastBytes->setText(m_model.lastBytesText());
    const QStringList lines = m_model.logLines(kShownLogLines);
    // Refilling the view resets its scroll position, so it is done only when the lines differ;
    // otherwise any state change would pull a reader away from older lines.
    if (lines != m_shownLog) {
        m_shownLog = lines;
        m_log->setPlainText(lines.join(QLatin1Char('\n')));
        m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
    }
}

} // namespace seq::sim
