/*
 * Builds the main window: it makes the menus and the panels, puts them at fixed pixel positions in
 * a client widget that scrolls, and fills the ui_ structure through which other classes reach the
 * controls. The build methods create, place and preset widgets but connect no commands to them;
 * the presenters, made after the session, do that. The constructor therefore keeps a strict order:
 * client, controls, their accessible names and tool tips, the emulator's timer, session,
 * presenters, start-up. Widgets belong to their Qt parents, so the pointers in ui_ own nothing.
 */
#include "ui/Form1.h"
#include "files/FilesView.h"
#include "flash/FlashView.h"
#include "history/EditHistory.h"
#include "session/WorkSession.h"
#include "ui/AudioPresenter.h"
#include "ui/BulkEditsPresenter.h"
#include "ui/CaptionPresenter.h"
#include "ui/ChannelPanelPresenter.h"
#include "ui/DialogConfig.h"
#include "ui/EmulatorPanelPresenter.h"
#include "ui/FileMenuPresenter.h"
#include "ui/FlashPanelPresenter.h"
#include "ui/LinkPresenter.h"
#include "ui/RecordingPresenter.h"
#include "ui/StepListPresenter.h"
#include "ui/TimelinePresenter.h"
#include "ui/UnsavedWorkPresenter.h"

#include "data/Position.h"
#include "data/SequenceData.h"
#include "emulation/HiTimer.h"
#include "ui/LayoutScrollArea.h"
#include "ui/QtSeams.h"
#include "ui/ReadablePalette.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

namespace seq {

namespace {

// Places a child at a fixed position in pixels (of the client, which scrolls).
template <typename W> W *place(W *widget, int x, int y, int width, int height)
{
    // Positions count from the widget's parent, not from the window: a slide at x 10 inside
    // FrameMan, which itself stands at x 8, appears at x 18 of the client. The widget is returned
    // so that a new one can be placed and assigned in one expression.
    widget->setGeometry(x, y, width, height);
    return widget;
}

// The name becomes the object name, by which the widget can be found at run time; it is separate
// from the caption, which may be translated. The same holds for button, label and textBox below.
QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

// Takes the name as a QString, unlike its neighbours, because the boxes of the channels have their
// number put into the name.
TextBox *textBox(QWidget *parent, const QString &name, const QString &text, QRect geometry)
{
    auto *t = new TextBox(parent);
    t->setObjectName(name);
    t->setText(text);
    t->setGeometry(geometry);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// A point size of 0 keeps the size the font already has and only makes it bold, as for the
// sequence name.
void styleLabel(QLabel *l, const QColor &colour, int pointSize)
{
    QFont font = l->font();
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    l->setFont(font);
    keepReadableText(l, colour);
}

// For boxes that show a derived value: the text can still be selected and copied, but not typed
// over.
void makeLocked(TextBox *box)
{
    box->setReadOnly(true);
    keepLockedBase(box);
}

// Client area of the window in pixels at 96 dpi.
constexpr int kClientWidth = 848;
// The lowest controls end just above this: the step list at 446 + 238 = 684 and the Buffer Editing
// frame at 416 + 269 = 685. Moving either one down means raising this height too.
constexpr int kClientHeight = 692;
// Step-list columns under the channel heads.
constexpr int kListX = 8;
// The list ends at 8 + 713 = 721, which leaves 7 pixels before the Buffer Editing frame at 728.
constexpr int kListWidth = 713;
constexpr int kListHeight = 238; // in the layout; the list takes any height beyond it
constexpr int kColumnWidth = 47;

} // namespace

// SERVO_VERSION must be defined by the build as a string literal, since QStringLiteral accepts
// nothing else.
QString windowTitleText()
{
    return Form1::tr("Servo Sequencer %1").arg(QStringLiteral(SERVO_VERSION));
}

// The default QSettings takes its place of storage from the application's organisation and name,
// so these must be set before the window is made. The declaration is kept by the window and read
// while building, so its channel labels must already be filled in.
Form1::Form1(Declaration &declaration, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , decl_(declaration)
    , defaultMessenger_(std::make_unique<MessageBoxMessenger>(this))
    , defaultFileDialog_(std::make_unique<QtFileDialog>(this))
    , defaultSettings_(std::make_unique<QSettings>())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(windowTitleText());
    // The three plain pointers are what the rest of the window uses; they start at the defaults,
    // which the window owns, and can be pointed at other objects without touching those. They are
    // set before the session and the presenters are built.
    messenger_ = defaultMessenger_.get();
    fileDialog_ = defaultFileDialog_.get();
    settings_ = defaultSettings_.get();

    // Made before the build methods run, because all of them except buildMenus use it as the
    // parent of their widgets.
    ui_.Client = new QWidget;
    ui_.Client->setObjectName(QStringLiteral("Form1Client"));
    auto *area = new LayoutScrollArea(ui_.Client, QSize(kClientWidth, kClientHeight), this);
    area->setObjectName(QStringLiteral("Form1ClientArea"));
    ui_.ClientArea = area;
    setCentralWidget(area);

    buildMenus();
    buildChannelPanel();
    buildBufferEditing();
    buildEmulatorPanel();
    buildAddChannelPanel();
    buildFlashPanel();
    buildDebugPanels();
    buildOutside();
    // Reaches into the controls of all panels without checking for null, so it can only run once
    // every build method before it is done.
    setAccessibleNames();
    setToolTips();
    // The emulator's timer, which the flash transfers also stop.
    emulatorTimer = new HiTimer(this);
    emulatorTimer->setObjectName(QStringLiteral("HiTimer1"));
    // Its ticks come ahead; the steps leave from the port's output thread.
    emulatorTimer->setLeadNs(HiTimer::kStepLeadNs);
    emulatorTimer->setInterval(20); // the start-up interval; every run sets its own

    buildSession(); // first: everything below works with its parts
    buildPresenters();
    startUp();
    // Room beyond the layout goes to the step list, which shows more rows.
    connect(area, &LayoutScrollArea::grown, this, [this](QSize extra) {
        // Only the height follows the window. With 100 pixels to spare the list becomes 238 + 100
        // = 338 high, while its width stays at 713, since the Buffer Editing frame stands right
        // beside it.
        ui_.ListSequence->resize(kListWidth, kListHeight + extra.height());
    });
    resize(sizeHint());
}

void Form1::buildMenus()
{
    // The menu owns the action. Without a shortcut argument an empty key sequence is set, which
    // means that the action has none.
    auto action = [](QMenu *menu, const char *name, const QString &caption,
                     const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        return a;
    };
    ui_.MenuFile = menuBar()->addMenu(tr("File"));
    ui_.MenuFile->setObjectName(QStringLiteral("MenuFile"));
    // "New", "Save" and "Open Recent" join them with the file menu's presenter.
    ui_.SaveBuffer = action(ui_.MenuFile, "SaveBuffer", tr("Save Buffer"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Made without a shortcut because it gets two right after; Qt treats the first in the list,
    // Ctrl+O, as the primary one and shows it in the menu.
    ui_.LoadBuffer = action(ui_.MenuFile, "LoadBuffer", tr("Load Buffer"));
    // The usual key to open a file, and the one it has always had.
    ui_.LoadBuffer->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::Key_L)});
    ui_.Quit = action(ui_.MenuFile, "Quit", tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Its undo and redo come with the edit history (addUndoActions).
    ui_.MenuEdit = menuBar()->addMenu(tr("Edit"));
    ui_.MenuEdit->setObjectName(QStringLiteral("MenuEdit"));

    ui_.Conf = menuBar()->addMenu(tr("Configurations"));
    ui_.Conf->setObjectName(QStringLiteral("Conf"));
    ui_.Configuration = action(ui_.Conf, "Configuration", tr("Configuration Window"),
                               QKeySequence(Qt::CTRL | Qt::Key_D));
    ui_.SaveConfig = action(ui_.Conf, "SaveConfig", tr("Save Configuration"));
    ui_.LoadConfig = action(ui_.Conf, "LoadConfig", tr("Load Configuration"));

    ui_.MenuAdvanced = menuBar()->addMenu(tr("Advanced"));
    ui_.MenuAdvanced->setObjectName(QStringLiteral("MenuAdvanced"));
    ui_.FreshProg = action(ui_.MenuAdvanced, "FreshProg", tr("Flash Progr"),
                           QKeySequence(Qt::CTRL | Qt::Key_F));
    ui_.FreshProg->setCheckable(true);
    ui_.VerifyAfterProgramming =
        action(ui_.MenuAdvanced, "VerifyAfterProgramming", tr("Verify After Programming"));
    // Needed for the toggled signal, through which FlashPanelPresenter passes the choice on and
    // stores it. It starts unchecked, which agrees with the default used there when nothing is
    // stored.
    ui_.VerifyAfterProgramming->setCheckable(true);
    ui_.SequenceEmulator = action(ui_.MenuAdvanced, "SequenceEmulator", tr("Sequences Emulator"),
                                  QKeySequence(Qt::CTRL | Qt::Key_E));
    ui_.Serial = action(ui_.MenuAdvanced, "Serial", tr("Advanced Debug Informations"));
    ui_.Serial->setCheckable(true);
    ui_.Resetting = action(ui_.MenuAdvanced, "Resetting", tr("Reset"));

    // Its window comes with the timeline's presenter.
    ui_.MenuView = menuBar()->addMenu(tr("View"));
    ui_.MenuView->setObjectName(QStringLiteral("MenuView"));
    ui_.ViewTimeline =
        action(ui_.MenuView, "ViewTimeline", tr("Timeline"), QKeySequence(Qt::CTRL | Qt::Key_T));
}

// The sequence and step labels start with the texts for sequence 0 and for no step, as the session
// does not exist yet. Each channel then gets a column 40 pixels wide, with its slide, its angle
// box and its offset box from top to bottom.
void Form1::buildChannelPanel()
{
    ui_.FrameMan = frame(ui_.Client, "FrameMan", QString(), {8, 0, 497, 413});
    ui_.CommandLessSeq = button(ui_.FrameMan, "CommandLessSeq", tr("-"), {8, 14, 26, 26});
    ui_.CommandMoreSeq = button(ui_.FrameMan, "CommandMoreSeq", tr("+"), {38, 14, 26, 26});
    ui_.LabelSeq = label(ui_.FrameMan, "LabelSeq", sequenceLabelText(0), {72, 14, 150, 26});
    styleLabel(ui_.LabelSeq, Qt::red, 12);
    ui_.LabelSequenceName =
        label(ui_.FrameMan, "LabelSequenceName", QStringLiteral("..."), {226, 14, 120, 26});
    styleLabel(ui_.LabelSequenceName, QColor(128, 0, 128), 0);
    ui_.LabelStep = label(ui_.FrameMan, "LabelStep", stepLabelCleared(), {350, 14, 142, 26});
    styleLabel(ui_.LabelStep, QColor(0, 0, 128), 12);

    for (int c = 0; c < kChannels; ++c) {
        const int x = 10 + c * 40;
        ui_.CWSlide1[c] = place(new CWSlide(c, ui_.FrameMan), x, 46, 38, 250);
        ui_.CWSlide1[c]->setObjectName(QStringLiteral("CWSlide1_%1").arg(c));
        // The caption is copied from the configuration as it is now; a later change of the labels
        // does not reach the slide by itself. The same goes for the heads over the step list.
        ui_.CWSlide1[c]->setCaption(decl_.config.ChannelLabel[c]);

        // One array holds two rows of boxes: index c is the offset of channel c, and c + kChannels
        // is the angle shown above it. For channel 3 both stand at x = 10 + 3 * 40 = 130. The
        // object names count the same way, so a change of the order has to be made in both.
        ui_.channelBoxes[c + kChannels] =
            textBox(ui_.FrameMan, QStringLiteral("Text1_%1").arg(c + kChannels),
                    QStringLiteral("0") + degreeSuffix(), {x, 300, 38, 20});
        makeLocked(ui_.angleBox(c));
        ui_.channelBoxes[c] = textBox(ui_.FrameMan, QStringLiteral("Text1_%1").arg(c),
                                      QStringLiteral("0"), {x, 324, 38, 20});
    }

    ui_.CommandUpdate = button(ui_.FrameMan, "CommandUpdate", tr("Reset"), {10, 362, 70, 28});
    ui_.LabelStepDuration =
        label(ui_.FrameMan, "LabelStepDuration", tr("Step Duration"), {200, 366, 90, 20});
    ui_.CWNumEditTimeStep = place(new CWNumEdit(ui_.FrameMan), 290, 362, 110, 28);
    ui_.CWNumEditTimeStep->setObjectName(QStringLiteral("CWNumEditTimeStep"));
    ui_.CWNumEditTimeStep->setSuffix(tr(" ms"));
    // Durations are stored as signed 16-bit milliseconds; the board counts
    // in units of 20 ms, which is also the increment.
    ui_.CWNumEditTimeStep->setRange(0, 32767);
    // The start value of 1000 ms is 50 of the board's units. The largest whole number of units
    // within the range is 1638, which gives 32760 ms.
    ui_.CWNumEditTimeStep->setSingleStep(20);
    ui_.CWNumEditTimeStep->setValue(1000);
}

void Form1::buildBufferEditing()
{
    ui_.FrameBuffEdit =
        frame(ui_.Client, "FrameBuffEdit", tr("Buffer Editing"), {728, 416, 113, 269});
    // Top of row i: rows are 26 apart and the buttons 24 high, so 2 pixels stay free between them.
    // Row 8, the last, starts at 20 + 8 * 26 = 228 and ends at 252, inside the frame's 269.
    auto row = [](int i) { return 20 + i * 26; };
    ui_.CommandAdd = button(ui_.FrameBuffEdit, "CommandAdd", tr("Add"), {8, row(0), 97, 24});
    ui_.CommandRem = button(ui_.FrameBuffEdit, "CommandRem", tr("Remove"), {8, row(1), 97, 24});
    ui_.CommandReplace =
        button(ui_.FrameBuffEdit, "CommandReplace", tr("Replace"), {8, row(2), 97, 24});
    ui_.CommandClear =
        button(ui_.FrameBuffEdit, "CommandClear", tr("Clear Sequence"), {8, row(3), 97, 24});
    // The button and its box share one row and together end at 74 + 31 = 105, the same right edge
    // as the buttons of full width, 8 + 97. The box is 2 pixels lower than the button, so it
    // starts 1 pixel further down to stay centred.
    ui_.CommandCopy = button(ui_.FrameBuffEdit, "CommandCopy", tr("Copy in"), {8, row(4), 62, 24});
    ui_.TextCopySequence = textBox(ui_.FrameBuffEdit, QStringLiteral("TextCopySequence"),
                                   QStringLiteral("0"), {74, row(4) + 1, 31, 22});
    ui_.CommandClearAll =
        button(ui_.FrameBuffEdit, "CommandClearAll", tr("Clear All"), {8, row(5), 97, 24});
    ui_.CommandInterpolate =
        button(ui_.FrameBuffEdit, "CommandInterpolate", tr("Interpolate"), {8, row(6), 97, 24});
    ui_.CommandInvert =
        button(ui_.FrameBuffEdit, "CommandInvert", tr("Invert"), {8, row(7), 97, 24});
    ui_.previousStepButton =
        button(ui_.FrameBuffEdit, "CommandDwn", tr("<---"), {8, row(8), 47, 24});
    ui_.nextStepButton = button(ui_.FrameBuffEdit, "CommandUp", tr("--->"), {58, row(8), 47, 24});
}

void Form1::buildEmulatorPanel()
{
    ui_.FramePCEmu =
        frame(ui_.Client, "FramePCEmu", tr("PC Sequence Emulator"), {512, 232, 329, 93});
    // Its height covers both rows of buttons beside it: 30 + 4 + 30 = 64.
    ui_.CWButtonEmuPC = place(new CWButton(tr("PC Emu"), ui_.FramePCEmu), 8, 20, 90, 64);
    ui_.CWButtonEmuPC->setObjectName(QStringLiteral("CWButtonEmuPC"));
    ui_.CommandContinue =
        button(ui_.FramePCEmu, "CommandContinue", tr("Continue"), {106, 20, 104, 30});
    ui_.CommandRepeat = button(ui_.FramePCEmu, "CommandRepeat", tr("Repeat"), {216, 20, 105, 30});
    ui_.CommandBrk =
        button(ui_.FramePCEmu, "CommandBrk", tr("Set/Reset Break"), {106, 54, 104, 30});
    ui_.CommandResBrk =
        button(ui_.FramePCEmu, "CommandResBrk", tr("Reset  All Break"), {216, 54, 105, 30});
}

void Form1::buildAddChannelPanel()
{
    ui_.FrameAddChannel = frame(ui_.Client, "FrameAddChannel",
                                tr("Multi Step Modification in Sequence"), {512, 328, 329, 85});
    // The plain captions of this panel are not kept in ui_, because nothing changes them later;
    // the frame owns them, and they can still be found by object name.
    label(ui_.FrameAddChannel, "LabelAddAngleTo", tr("Add Angle to All Step of Ch"),
          {8, 20, 170, 22});
    ui_.TextChannelToUpdate = textBox(ui_.FrameAddChannel, QStringLiteral("TextChannelToUpdate"),
                                      QStringLiteral("0"), {178, 20, 30, 22});
    ui_.TextChannelToUpdate->setTypingLimit(3);
    label(ui_.FrameAddChannel, "LabelOfThisSequence", tr("of This Sequence"), {212, 20, 112, 22});
    ui_.TextAddAngle = textBox(ui_.FrameAddChannel, QStringLiteral("TextAddAngle"),
                               QStringLiteral("0"), {8, 52, 40, 22});
    ui_.TextAddAngle->setTypingLimit(3);
    ui_.TextAddAngleDegree = textBox(ui_.FrameAddChannel, QStringLiteral("TextAddAngleDegree"),
                                     QStringLiteral("0") + degreeSuffix(), {52, 52, 56, 22});
    // Locked because the angle is typed into TextAddAngle; this box only shows it in degrees.
    makeLocked(ui_.TextAddAngleDegree);
    label(ui_.FrameAddChannel, "LabelAngleToAdd", tr("<-- Angle to Add "), {112, 52, 112, 22});
    ui_.CommandUpdateAdd =
        button(ui_.FrameAddChannel, "CommandUpdateAdd", tr("Update"), {236, 50, 84, 26});
}

void Form1::buildFlashPanel()
{
    ui_.FrameFlash = frame(ui_.Client, "FrameFlash", tr("Flash Program"), {512, 136, 329, 93});
    ui_.CommandFlash =
        button(ui_.FrameFlash, "CommandFlash", tr("Program  Seq."), {8, 20, 100, 28});
    ui_.CommandRead = button(ui_.FrameFlash, "CommandRead", tr("Read Seq."), {114, 20, 100, 28});
    // The object name differs from the member's name, so a search by name has to ask for
    // "Command1". The button starts disabled and is enabled through the flash view's
    // setAbortEnabled.
    ui_.abortButton = button(ui_.FrameFlash, "Command1", tr("Abort"), {220, 20, 100, 28});
    ui_.abortButton->setEnabled(false);
    ui_.CommandErase = button(ui_.FrameFlash, "CommandErase", tr("Erease"), {8, 56, 100, 28});
    ui_.ProgressBarFlash = place(new CWProgressBar(ui_.FrameFlash), 114, 60, 206, 20);
    ui_.ProgressBarFlash->setObjectName(QStringLiteral("ProgressBarFlash"));
    // Hidden on its own, not just along with the frame: otherwise showing the frame would also
    // show an idle bar. The flash view's setProgressVisible brings it up.
    ui_.ProgressBarFlash->hide();
    ui_.FrameFlash->hide();
}

// Both frames start hidden. They stand side by side over the flash panel, at 512 to 641 and 648 to
// 841, so each can be shown without covering the other.
void Form1::buildDebugPanels()
{
    ui_.FrameSer = frame(ui_.Client, "FrameSer", tr("Serial Comm Debug"), {512, 56, 129, 77});
    ui_.Echo = textBox(ui_.FrameSer, QStringLiteral("Echo"), QString(), {8, 20, 113, 22});
    ui_.Echo->setReadOnly(true);
    ui_.CommandInBuff = button(ui_.FrameSer, "CommandInBuff", tr("InBuff"), {8, 46, 113, 24});
    ui_.FrameSer->hide();

    ui_.FrameInfo =
        frame(ui_.Client, "FrameInfo", tr("Flash Data Information"), {648, 56, 193, 77});
    ui_.LabelFlashData = label(ui_.FrameInfo, "LabelFlashData", tr("Flash Data"), {8, 20, 86, 22});
    ui_.LabelByte = label(ui_.FrameInfo, "LabelByte", bytesText(0), {96, 20, 90, 22});
    // A label like its neighbours, although its name is in the style of the buttons.
    ui_.CommandOffset =
        label(ui_.FrameInfo, "CommandOffset", offsetCaptionText(0), {8, 46, 86, 22});
    ui_.LabelOffset = label(ui_.FrameInfo, "LabelOffset", bytesText(0), {96, 46, 90, 22});
    ui_.FrameInfo->hide();
}

void Form1::buildOutside()
{
    QWidget *client = ui_.Client;
    ui_.Label2 = label(client, "Label2", tr("Serial Comm Port:"), {512, 6, 120, 20});
    // Each entry carries its port number as item data, one more than its index: "Comm4" is at
    // index 3 and carries 4. Code that needs the number should read the data, not the index or the
    // translated text.
    ui_.ComboPort = place(new QComboBox(client), 512, 28, 120, 24);
    ui_.ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ui_.ComboPort->setEditable(false);
    for (int n = 1; n <= 8; ++n)
        ui_.ComboPort->addItem(tr("Comm%1").arg(n), n);
    // Has to follow the loop: a combo box selects the first entry added to it when it was empty,
    // and without this line Comm1 would look chosen before the user or the start-up picks a port.
    ui_.ComboPort->setCurrentIndex(-1);

    ui_.CWButtonMainOnOff = place(new CWButton(tr("PC Control Enable"), client), 690, 6, 150, 46);
    ui_.CWButtonMainOnOff->setObjectName(QStringLiteral("CWButtonMainOnOff"));

    ui_.ListSequence = place(new StepListView(client), kListX, 446, kListWidth, kListHeight);
    ui_.ListSequence->setObjectName(QStringLiteral("ListSequence"));
    // A view does not take ownership of its delegate, so the list is also given as its parent. The
    // delegate gets one column for each channel and one more for the time.
    ui_.ListSequence->setItemDelegate(
        new TabStopDelegate(kColumnWidth, kChannels + 1, ui_.ListSequence));

    // The heads stand over the list's columns, right of its step numbers.
    const int columns = kListX + ui_.ListSequence->frameWidth() + ui_.ListSequence->gutterWidth();
    // Head c starts at c * 47 from the first column, so channel 2 stands 94 pixels to the right of
    // channel 0. The 2 pixels taken off the width keep neighbouring heads apart. These positions
    // and the delegate's tab stops use the same kColumnWidth and must go on doing so, or heads and
    // values drift apart.
    for (int c = 0; c < kChannels; ++c) {
        ui_.LabelChannels[c] = label(client, "", decl_.config.ChannelLabel[c],
                                     {columns + 4 + c * kColumnWidth, 428, kColumnWidth - 2, 16});
        // Replaces the empty name given above, since label takes plain characters and the name
        // needs the channel's number.
        ui_.LabelChannels[c]->setObjectName(QStringLiteral("LabelChannels_%1").arg(c));
    }
    ui_.LabelTime = label(client, "LabelTime", tr("Time (ms)"),
                          {columns + 4 + kChannels * kColumnWidth, 428, 60, 16});
    // Above the heads' right end, clear of "Time (ms)".
    ui_.CheckShift =
        place(new QCheckBox(tr("Shift Enable"), client), kListX + kListWidth - 92, 413, 92, 16);
    ui_.CheckShift->setObjectName(QStringLiteral("CheckShift"));

    // These two buttons are never laid out: they are hidden at once, and their position and size
    // are mere fillers.
    ui_.CommandStart = button(client, "CommandStart", tr("ON"), {0, 0, 10, 10});
    ui_.CommandStart->hide();
    ui_.CommandStop = button(client, "CommandStop", tr("OFF"), {0, 0, 10, 10});
    ui_.CommandStop->hide();
}

// Gives screen readers a name for controls whose own text says too little, such as "-" or "--->",
// or which have no text at all. The names are translated, so code should look widgets up by object
// name instead.
void Form1::setAccessibleNames()
{
    for (int c = 0; c < kChannels; ++c) {
        ui_.CWSlide1[c]->setAccessibleName(tr("Channel %1 position").arg(c));
        // The slide and the slider inside it get the same name, so the channel is announced
        // whichever of the two a screen reader lands on.
        ui_.CWSlide1[c]->slider()->setAccessibleName(tr("Channel %1 position").arg(c));
        ui_.channelBoxes[c]->setAccessibleName(tr("Channel %1 offset").arg(c));
        ui_.angleBox(c)->setAccessibleName(tr("Channel %1 angle").arg(c));
    }
    ui_.CWNumEditTimeStep->setAccessibleName(tr("Step duration"));
    ui_.ListSequence->setAccessibleName(tr("Step list"));
    ui_.TextCopySequence->setAccessibleName(tr("Copy target sequence"));
    ui_.ComboPort->setAccessibleName(tr("Serial port"));
    ui_.TextChannelToUpdate->setAccessibleName(tr("Channel to update"));
    ui_.TextAddAngle->setAccessibleName(tr("Angle to add"));
    ui_.TextAddAngleDegree->setAccessibleName(tr("Angle to add in degrees"));
    ui_.Echo->setAccessibleName(tr("Serial debug report"));
    ui_.ProgressBarFlash->setAccessibleName(tr("Flash transfer progress"));
    ui_.CWButtonMainOnOff->setAccessibleName(tr("PC Control Enable"));
    ui_.CWButtonEmuPC->setAccessibleName(tr("PC Emu"));
    ui_.CommandLessSeq->setAccessibleName(tr("Previous sequence"));
    ui_.CommandMoreSeq->setAccessibleName(tr("Next sequence"));
    ui_.previousStepButton->setAccessibleName(tr("Previous step"));
    ui_.nextStepButton->setAccessibleName(tr("Next step"));
}

} // namespace seq
