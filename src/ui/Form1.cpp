#include "ui/Form1.h"

#include "data/Position.h"
#include "ui/QtSeams.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

namespace seq {

namespace {

// Places a child at a fixed position in pixels (the window does not resize).
template <typename W> W *place(W *widget, int x, int y, int width, int height)
{
    widget->setGeometry(x, y, width, height);
    return widget;
}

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

TextBox *textBox(QWidget *parent, const QString &name, const QString &text, QRect geometry)
{
    auto *t = new TextBox(parent);
    t->setObjectName(name);
    t->setText(text);
    t->setGeometry(geometry);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

void styleLabel(QLabel *l, const QColor &colour, int pointSize)
{
    QFont font = l->font();
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
}

void makeLocked(TextBox *box)
{
    box->setReadOnly(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QColor(224, 224, 224));
    box->setPalette(palette);
}

// Client area of the window in pixels at 96 dpi.
constexpr int kClientWidth = 848;
constexpr int kClientHeight = 692;
// Step-list columns under the channel heads.
constexpr int kListX = 8;
constexpr int kColumnWidth = 47;

} // namespace

QString windowTitleText()
{
    return QStringLiteral("Servo Sequencer %1").arg(QStringLiteral(SERVO_VERSION));
}

Form1::Form1(Declaration &declaration, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint)
    , decl(declaration)
    , ListSequence(nullptr)
    , stepList_(nullptr)
    , defaultMessenger_(std::make_unique<MessageBoxMessenger>(this))
    , defaultFileDialog_(std::make_unique<QtFileDialog>(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(windowTitleText());
    messenger_ = defaultMessenger_.get();
    fileDialog_ = defaultFileDialog_.get();

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1Client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    buildMenus();
    buildChannelPanel();
    buildBufferEditing();
    buildEmulatorPanel();
    buildAddChannelPanel();
    buildFlashPanel();
    buildDebugPanels();
    buildOutside();
    setAccessibleNames();
    setToolTips();
    stepList_ = ListWidgetStepList(ListSequence);

    setupLink();
    setupChannels();
    setupFlash();
    setupEmulation();
    setupEdits();
    setupFiles();

    startUp();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Form1::~Form1() = default;

void Form1::setMessenger(Messenger *messenger)
{
    messenger_ = messenger ? messenger : defaultMessenger_.get();
}

void Form1::setFileDialog(FileDialog *dialog)
{
    fileDialog_ = dialog ? dialog : defaultFileDialog_.get();
}

void Form1::buildMenus()
{
    auto action = [](QMenu *menu, const char *name, const QString &caption,
                     const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        return a;
    };
    MenuFile = menuBar()->addMenu(QStringLiteral("File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    SaveBuffer = action(MenuFile, "SaveBuffer", QStringLiteral("Save Buffer"),
                        QKeySequence(Qt::CTRL | Qt::Key_S));
    LoadBuffer = action(MenuFile, "LoadBuffer", QStringLiteral("Load Buffer"),
                        QKeySequence(Qt::CTRL | Qt::Key_L));
    Quit = action(MenuFile, "Quit", QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    Conf = menuBar()->addMenu(QStringLiteral("Configurations"));
    Conf->setObjectName(QStringLiteral("Conf"));
    Configuration = action(Conf, "Configuration", QStringLiteral("Configuration Window"),
                           QKeySequence(Qt::CTRL | Qt::Key_D));
    SaveConfig = action(Conf, "SaveConfig", QStringLiteral("Save Configuration"));
    LoadConfig = action(Conf, "LoadConfig", QStringLiteral("Load Configuration"));

    MenuAdvanced = menuBar()->addMenu(QStringLiteral("Advanced"));
    MenuAdvanced->setObjectName(QStringLiteral("MenuAdvanced"));
    FreshProg = action(MenuAdvanced, "FreshProg", QStringLiteral("Flash Progr"),
                       QKeySequence(Qt::CTRL | Qt::Key_F));
    FreshProg->setCheckable(true);
    SequenceEmulator =
        action(MenuAdvanced, "SequenceEmulator", QStringLiteral("Sequences Emulator"),
               QKeySequence(Qt::CTRL | Qt::Key_E));
    Serial = action(MenuAdvanced, "Serial", QStringLiteral("Advanced Debug Informations"));
    Serial->setCheckable(true);
    Resetting = action(MenuAdvanced, "Resetting", QStringLiteral("Reset"));
}

void Form1::buildChannelPanel()
{
    FrameMan = frame(centralWidget(), "FrameMan", QString(), {8, 0, 497, 413});
    CommandLessSeq = button(FrameMan, "CommandLessSeq", QStringLiteral("-"), {8, 14, 26, 26});
    CommandMoreSeq = button(FrameMan, "CommandMoreSeq", QStringLiteral("+"), {38, 14, 26, 26});
    LabelSeq = label(FrameMan, "LabelSeq", sequenceLabelText(0), {72, 14, 150, 26});
    styleLabel(LabelSeq, Qt::red, 12);
    LabelSequenceName =
        label(FrameMan, "LabelSequenceName", QStringLiteral("..."), {226, 14, 120, 26});
    styleLabel(LabelSequenceName, QColor(128, 0, 128), 0);
    LabelStep = label(FrameMan, "LabelStep", stepLabelCleared(), {350, 14, 142, 26});
    styleLabel(LabelStep, QColor(0, 0, 128), 12);

    for (int c = 0; c < kChannels; ++c) {
        const int x = 10 + c * 40;
        CWSlide1[c] = place(new CWSlide(c, FrameMan), x, 46, 38, 250);
        CWSlide1[c]->setObjectName(QStringLiteral("CWSlide1_%1").arg(c));
        CWSlide1[c]->setCaption(decl.config.ChannelLabel[c]);

        Text1[c + kChannels] = textBox(FrameMan, QStringLiteral("Text1_%1").arg(c + kChannels),
                                       QStringLiteral("0") + degreeSuffix(), {x, 300, 38, 20});
        makeLocked(Text1[c + kChannels]);
        Text1[c] = textBox(FrameMan, QStringLiteral("Text1_%1").arg(c), QStringLiteral("0"),
                           {x, 324, 38, 20});
    }

    CommandUpdate = button(FrameMan, "CommandUpdate", QStringLiteral("Reset"), {10, 362, 70, 28});
    LabelStepDuration =
        label(FrameMan, "LabelStepDuration", QStringLiteral("Step Duration"), {200, 366, 90, 20});
    CWNumEditTimeStep = place(new CWNumEdit(FrameMan), 290, 362, 110, 28);
    CWNumEditTimeStep->setObjectName(QStringLiteral("CWNumEditTimeStep"));
    CWNumEditTimeStep->setSuffix(QStringLiteral(" ms"));
    // Durations are stored as signed 16-bit milliseconds; the board counts
    // in units of 20 ms, which is also the increment.
    CWNumEditTimeStep->setRange(0, 32767);
    CWNumEditTimeStep->setSingleStep(20);
    CWNumEditTimeStep->setValue(1000);
}

void Form1::buildBufferEditing()
{
    FrameBuffEdit = frame(centralWidget(), "FrameBuffEdit", QStringLiteral("Buffer Editing"),
                          {728, 416, 113, 269});
    auto row = [](int i) { return 20 + i * 26; };
    CommandAdd = button(FrameBuffEdit, "CommandAdd", QStringLiteral("Add"), {8, row(0), 97, 24});
    CommandRem = button(FrameBuffEdit, "CommandRem", QStringLiteral("Remove"), {8, row(1), 97, 24});
    CommandReplace =
        button(FrameBuffEdit, "CommandReplace", QStringLiteral("Replace"), {8, row(2), 97, 24});
    CommandClear = button(FrameBuffEdit, "CommandClear", QStringLiteral("Clear Sequence"),
                          {8, row(3), 97, 24});
    CommandCopy =
        button(FrameBuffEdit, "CommandCopy", QStringLiteral("Copy in"), {8, row(4), 62, 24});
    TextCopySequence = textBox(FrameBuffEdit, QStringLiteral("TextCopySequence"),
                               QStringLiteral("0"), {74, row(4) + 1, 31, 22});
    CommandClearAll =
        button(FrameBuffEdit, "CommandClearAll", QStringLiteral("Clear All"), {8, row(5), 97, 24});
    CommandInterpolate = button(FrameBuffEdit, "CommandInterpolate", QStringLiteral("Interpolate"),
                                {8, row(6), 97, 24});
    CommandInvert =
        button(FrameBuffEdit, "CommandInvert", QStringLiteral("Invert"), {8, row(7), 97, 24});
    CommandDwn = button(FrameBuffEdit, "CommandDwn", QStringLiteral("<---"), {8, row(8), 47, 24});
    CommandUp = button(FrameBuffEdit, "CommandUp", QStringLiteral("--->"), {58, row(8), 47, 24});
}

void Form1::buildEmulatorPanel()
{
    FramePCEmu = frame(centralWidget(), "FramePCEmu", QStringLiteral("PC Sequence Emulator"),
                       {512, 232, 329, 93});
    CWButtonEmuPC = place(new CWButton(QStringLiteral("PC Emu"), FramePCEmu), 8, 20, 90, 64);
    CWButtonEmuPC->setObjectName(QStringLiteral("CWButtonEmuPC"));
    CommandContinue =
        button(FramePCEmu, "CommandContinue", QStringLiteral("Continue"), {106, 20, 104, 30});
    CommandRepeat =
        button(FramePCEmu, "CommandRepeat", QStringLiteral("Repeat"), {216, 20, 105, 30});
    CommandBrk =
        button(FramePCEmu, "CommandBrk", QStringLiteral("Set/Reset Break"), {106, 54, 104, 30});
    CommandResBrk =
        button(FramePCEmu, "CommandResBrk", QStringLiteral("Reset  All Break"), {216, 54, 105, 30});
}

void Form1::buildAddChannelPanel()
{
    FrameAddChannel =
        frame(centralWidget(), "FrameAddChannel",
              QStringLiteral("Multi Step Modification in Sequence"), {512, 328, 329, 85});
    label(FrameAddChannel, "LabelAddAngleTo", QStringLiteral("Add Angle to All Step of Ch"),
          {8, 20, 170, 22});
    TextChannelToUpdate = textBox(FrameAddChannel, QStringLiteral("TextChannelToUpdate"),
                                  QStringLiteral("0"), {178, 20, 30, 22});
    TextChannelToUpdate->setTypingLimit(3);
    label(FrameAddChannel, "LabelOfThisSequence", QStringLiteral("of This Sequence"),
          {212, 20, 112, 22});
    TextAddAngle = textBox(FrameAddChannel, QStringLiteral("TextAddAngle"), QStringLiteral("0"),
                           {8, 52, 40, 22});
    TextAddAngle->setTypingLimit(3);
    TextAddAngleDegree = textBox(FrameAddChannel, QStringLiteral("TextAddAngleDegree"),
                                 QStringLiteral("0") + degreeSuffix(), {52, 52, 56, 22});
    makeLocked(TextAddAngleDegree);
    label(FrameAddChannel, "LabelAngleToAdd", QStringLiteral("<-- Angle to Add "),
          {112, 52, 112, 22});
    CommandUpdateAdd =
        button(FrameAddChannel, "CommandUpdateAdd", QStringLiteral("Update"), {236, 50, 84, 26});
}

void Form1::buildFlashPanel()
{
    FrameFlash =
        frame(centralWidget(), "FrameFlash", QStringLiteral("Flash Program"), {512, 136, 329, 93});
    CommandFlash =
        button(FrameFlash, "CommandFlash", QStringLiteral("Program  Seq."), {8, 20, 100, 28});
    CommandRead =
        button(FrameFlash, "CommandRead", QStringLiteral("Read Seq."), {114, 20, 100, 28});
    Command1 = button(FrameFlash, "Command1", QStringLiteral("Abort"), {220, 20, 100, 28});
    Command1->setEnabled(false);
    CommandErase = button(FrameFlash, "CommandErase", QStringLiteral("Erease"), {8, 56, 100, 28});
    ProgressBarFlash = place(new CWProgressBar(FrameFlash), 114, 60, 206, 20);
    ProgressBarFlash->setObjectName(QStringLiteral("ProgressBarFlash"));
    ProgressBarFlash->hide();
    FrameFlash->hide();
}

void Form1::buildDebugPanels()
{
    FrameSer =
        frame(centralWidget(), "FrameSer", QStringLiteral("Serial Comm Debug"), {512, 56, 129, 77});
    Echo = textBox(FrameSer, QStringLiteral("Echo"), QString(), {8, 20, 113, 22});
    Echo->setReadOnly(true);
    CommandInBuff = button(FrameSer, "CommandInBuff", QStringLiteral("InBuff"), {8, 46, 113, 24});
    FrameSer->hide();

    FrameInfo = frame(centralWidget(), "FrameInfo", QStringLiteral("Flash Data Information"),
                      {648, 56, 193, 77});
    LabelFlashData =
        label(FrameInfo, "LabelFlashData", QStringLiteral("Flash Data"), {8, 20, 86, 22});
    LabelByte = label(FrameInfo, "LabelByte", bytesText(0), {96, 20, 90, 22});
    CommandOffset = label(FrameInfo, "CommandOffset", offsetCaptionText(0), {8, 46, 86, 22});
    LabelOffset = label(FrameInfo, "LabelOffset", bytesText(0), {96, 46, 90, 22});
    FrameInfo->hide();
}

void Form1::buildOutside()
{
    QWidget *client = centralWidget();
    Label2 = label(client, "Label2", QStringLiteral("Serial Comm Port:"), {512, 6, 120, 20});
    ComboPort = place(new QComboBox(client), 512, 28, 120, 24);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboPort->setEditable(false);
    for (int n = 1; n <= 8; ++n)
        ComboPort->addItem(QStringLiteral("Comm%1").arg(n), n);
    ComboPort->setCurrentIndex(-1);

    CWButtonMainOnOff =
        place(new CWButton(QStringLiteral("PC Control Enable"), client), 690, 6, 150, 46);
    CWButtonMainOnOff->setObjectName(QStringLiteral("CWButtonMainOnOff"));

    for (int c = 0; c < kChannels; ++c) {
        LabelChannels[c] = label(client, "", decl.config.ChannelLabel[c],
                                 {kListX + 4 + c * kColumnWidth, 428, kColumnWidth - 2, 16});
        LabelChannels[c]->setObjectName(QStringLiteral("LabelChannels_%1").arg(c));
    }
    LabelTime = label(client, "LabelTime", QStringLiteral("Time (ms)"),
                      {kListX + 4 + kChannels * kColumnWidth, 428, 60, 16});
    CheckShift = place(new QCheckBox(QStringLiteral("Shift Enable"), client), 636, 426, 92, 18);
    CheckShift->setObjectName(QStringLiteral("CheckShift"));

    ListSequence = place(new StepListWidget(client), kListX, 446, 713, 238);
    ListSequence->setObjectName(QStringLiteral("ListSequence"));
    ListSequence->setItemDelegate(new TabStopDelegate(kColumnWidth, kChannels + 1, ListSequence));

    CommandStart = button(client, "CommandStart", QStringLiteral("ON"), {0, 0, 10, 10});
    CommandStart->hide();
    CommandStop = button(client, "CommandStop", QStringLiteral("OFF"), {0, 0, 10, 10});
    CommandStop->hide();
}

void Form1::setAccessibleNames()
{
    for (int c = 0; c < kChannels; ++c) {
        CWSlide1[c]->setAccessibleName(QStringLiteral("Channel %1 position").arg(c));
        CWSlide1[c]->slider()->setAccessibleName(QStringLiteral("Channel %1 position").arg(c));
        Text1[c]->setAccessibleName(QStringLiteral("Channel %1 offset").arg(c));
        Text1[c + kChannels]->setAccessibleName(QStringLiteral("Channel %1 angle").arg(c));
    }
    CWNumEditTimeStep->setAccessibleName(QStringLiteral("Step duration"));
    ListSequence->setAccessibleName(QStringLiteral("Step list"));
    TextCopySequence->setAccessibleName(QStringLiteral("Copy target sequence"));
    ComboPort->setAccessibleName(QStringLiteral("Serial port"));
    TextChannelToUpdate->setAccessibleName(QStringLiteral("Channel to update"));
    TextAddAngle->setAccessibleName(QStringLiteral("Angle to add"));
    TextAddAngleDegree->setAccessibleName(QStringLiteral("Angle to add in degrees"));
    Echo->setAccessibleName(QStringLiteral("Serial debug report"));
    ProgressBarFlash->setAccessibleName(QStringLiteral("Flash transfer progress"));
    CWButtonMainOnOff->setAccessibleName(QStringLiteral("PC Control Enable"));
    CWButtonEmuPC->setAccessibleName(QStringLiteral("PC Emu"));
    CommandLessSeq->setAccessibleName(QStringLiteral("Previous sequence"));
    CommandMoreSeq->setAccessibleName(QStringLiteral("Next sequence"));
    CommandDwn->setAccessibleName(QStringLiteral("Previous step"));
    CommandUp->setAccessibleName(QStringLiteral("Next step"));
}

void Form1::startUp()
{
    decl.counters.SaveBufferCounter = 0;
    // The emulator's timer gets its 20 ms start interval in setupEmulation.
    decl.flags.FlashReading = false;
    decl.flags.FlashProgramming = false;
    decl.flags.AbortRequested = false;
    decl.flags.FlashErasing = false;
    decl.config.ChannelCount = kChannels;
    ResetBreakPoints(decl.edit, stepList_);
    DataInit(decl.store);
    DefaultConfig(decl.config);
    ConfigRefresh();
    decl.store.SequencesChanged = true;
}

void Form1::ConfigRefresh()
{
    for (int c = 0; c < kChannels; ++c) {
        LabelChannels[c]->setText(decl.config.ChannelLabel[c]);
        CWSlide1[c]->setCaption(decl.config.ChannelLabel[c]);
        const bool shown = c < decl.config.ChannelCount;
        CWSlide1[c]->setVisible(shown);
        Text1[c]->setVisible(shown);
        Text1[c + kChannels]->setVisible(shown);
    }
    LabelSequenceName->setText(decl.config.SequenceName[decl.store.CurrentSequence]);
}

void Form1::showOffsetReport(const OffsetReport &report)
{
    LabelByte->setText(report.byteCaption);
    if (report.tooLarge)
        inform(QStringLiteral("Program"), outOfMemoryMessage());
}

void Form1::setEditingEnabled(bool enabled)
{
    setEnabled(enabled);
    FrameBuffEdit->setEnabled(enabled);
    ListSequence->setEnabled(enabled);
    FrameMan->setEnabled(enabled);
    FramePCEmu->setEnabled(enabled);
}

void Form1::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    event->accept();
}

} // namespace seq
