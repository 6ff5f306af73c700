/*
 * Lays out the configuration window by hand at fixed positions and passes its events to
 * ConfigDialogLogic, which reads and writes the boxes back through text(), setText() and
 * setChannelCaptions(). The constructor builds the widgets, connects them and only then loads the
 * logic, because loading needs the boxes in place. Closing by any route ends in done(), which
 * unloads the logic once before the window hides.
 */
#include "ui/DialogConfig.h"

#include "data/Position.h"
#include "data/SequenceData.h"
#include "files/StoredText.h"
#include "ui/ReadablePalette.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QValidator>
#include <QWindow>

namespace seq {

namespace {

// Refuses every edit, typed or pasted, that would leave a label or name the
// files cannot hold.
class StorableTextValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Never answers Intermediate, so the text must be storable after every single edit, not just
    // when it is finished.
    State validate(QString &input, int &) const override
    {
        return files::isStorableText(input) ? Acceptable : Invalid;
    }
};

// The channel rows of the limits and labels frames share these sizes. Row 0 starts at 40 and row
// 11 at 40 + 11 * 24 = 304, ending at 325, just above the "Reset" buttons at 330.
constexpr int kRowTop = 40;
constexpr int kRowStep = 24;
constexpr int kRowHeight = 21;

int row(int r)
{
    return kRowTop + r * kRowStep;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption, QRect geometry)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

TextBox *textBox(QWidget *parent, const QString &name, QRect geometry, bool centred)
{
    auto *t = new TextBox(parent);
    t->setObjectName(name);
    t->setGeometry(geometry);
    if (centred)
        t->setAlignment(Qt::AlignCenter);
    return t;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    // Enter in a box validates the box; it presses no button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Degree boxes only display: they refuse typing and are skipped by Tab and by clicks.
void makeDegreeBox(TextBox *box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    keepLockedBase(box);
}

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(geometry);
    return f;
}

// The rightmost frame ends at 456 + 170 = 626 and the bottom buttons at 414 + 28 = 442, which
// leaves a margin of 8 on both sides.
constexpr int kWidth = 634;
constexpr int kHeight = 450;

} // namespace

// The logic is given *this as its view before any box exists, so it must not touch the view until
// load().
DialogConfig::DialogConfig(Configuration &config, ConfigDialogHost &host, WorkChanges &changes,
                           QWidget *over)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , logic_(config, *this, host, changes)
{
    setObjectName(QStringLiteral("DialogConfig"));
    setWindowTitle(tr("Configuration Window"));
    setFixedSize(kWidth, kHeight);
    setModal(false);
    // A window has no handle until its native window exists; winId() forces that, so that
    // windowHandle() is not null on the next line. Without `over`, or if its window has no handle
    // yet, the dialog simply gets no transient parent.
    if (over && over->window()->windowHandle()) {
        winId();
        windowHandle()->setTransientParent(over->window()->windowHandle());
    }

    buildConstrains();
    buildLabels();
    buildSequenceNames();
    buildButtons();
    connectEvents();

    // Set before load(), so that a done() from here on is matched by an unload().
    loaded_ = true;
    logic_.load();
}

DialogConfig::~DialogConfig()
{
    // Closing the window on destruction moves the focus; no box may reach the
    // logic then.
    for (TextBox *b : findChildren<TextBox *>()) {
        // Cuts the focusLost connections to this dialog. findChildren() searches all levels, which
        // is needed because most boxes sit inside the group boxes.
        b->disconnect(this);
        // The key filter is a stored function, not a connection, so disconnect() does not remove
        // it.
        b->setKeyFilter({});
    }
}

void DialogConfig::buildConstrains()
{
    FrameConstrain = frame(this, "FrameConstrain", tr("Constrains"), {8, 6, 262, 364});
    LabelMax = label(FrameConstrain, QStringLiteral("LabelMax"), tr("Max Value"), {62, 18, 90, 18});
    LabelMin =
        label(FrameConstrain, QStringLiteral("LabelMin"), tr("Min Value"), {158, 18, 90, 18});
    // Each channel has a value box at i and its degree box at i + kChannels in both arrays:
    // channel 3 uses 3 and 15.
    for (int i = 0; i < kChannels; ++i) {
        const int y = row(i);
        LabelConstrain[i] = label(FrameConstrain, QStringLiteral("LabelConstrain_%1").arg(i),
                                  tr("Ch%1").arg(i), {8, y, 50, kRowHeight});
        TextConstrains_Up[i] =
            textBox(FrameConstrain, QStringLiteral("TextConstrains_Up_%1").arg(i),
                    {60, y, 36, kRowHeight}, true);
        TextConstrains_Up[i]->setTypingLimit(3);
        TextConstrains_Up[i + kChannels] =
            textBox(FrameConstrain, QStringLiteral("TextConstrains_Up_%1").arg(i + kChannels),
                    {98, y, 54, kRowHeight}, true);
        TextConstrains_Down[i] =
            textBox(FrameConstrain, QStringLiteral("TextConstrains_Down_%1").arg(i),
                    {156, y, 36, kRowHeight}, true);
        TextConstrains_Down[i + kChannels] =
            textBox(FrameConstrain, QStringLiteral("TextConstrains_Down_%1").arg(i + kChannels),
                    {194, y, 60, kRowHeight}, true);
        for (auto *b : {TextConstrains_Up[i], TextConstrains_Down[i]})
            b->setText(QStringLiteral("0"));
        // The degree boxes are filled by program only, so they are locked as soon as they have
        // their starting text.
        for (auto *b : {TextConstrains_Up[i + kChannels], TextConstrains_Down[i + kChannels]}) {
            b->setText(QStringLiteral("0") + degreeSuffix());
            makeDegreeBox(b);
        }
        TextConstrains_Up[i]->setAccessibleName(tr("Channel %1 maximum").arg(i));
        TextConstrains_Down[i]->setAccessibleName(tr("Channel %1 minimum").arg(i));
        TextConstrains_Up[i + kChannels]->setAccessibleName(
            tr("Channel %1 maximum in degrees").arg(i));
        TextConstrains_Down[i + kChannels]->setAccessibleName(
            tr("Channel %1 minimum in degrees").arg(i));
    }
    CommandResetConfig =
        button(FrameConstrain, "CommandResetConfig", tr("Reset"), {8, 330, 80, 26});
}

void DialogConfig::buildLabels()
{
    FrameLabels = frame(this, "FrameLabels", tr("Labels"), {278, 6, 170, 364});
    for (int i = 0; i < kChannels; ++i) {
        const int y = row(i);
        LabelChannels[i] = label(FrameLabels, QStringLiteral("LabelChannels_%1").arg(i),
                                 tr("Ch%1").arg(i), {8, y, 60, kRowHeight});
        TextChannels[i] = textBox(FrameLabels, QStringLiteral("TextChannels_%1").arg(i),
                                  {70, y, 92, kRowHeight}, false);
        TextChannels[i]->setText(defaultChannelLabel(i));
        // The box is the validator's parent and deletes it along with itself.
        TextChannels[i]->setValidator(new StorableTextValidator(TextChannels[i]));
        TextChannels[i]->setAccessibleName(tr("Channel %1 label").arg(i));
    }
    CommandResetLabel = button(FrameLabels, "CommandResetLabel", tr("Reset"), {8, 330, 80, 26});
}

void DialogConfig::buildSequenceNames()
{
    FrameSequenceName =
        frame(this, "FrameSequenceName", tr("Sequences Name"), {456, 6, 170, kHeight - 12});
    for (int n = 0; n < kSequences; ++n) {
        // Sequence rows use their own spacing: the last one, n = 15, starts at 24 + 15 * 25 = 399
        // and ends at 420, inside the frame's 438.
        const int y = 24 + n * 25;
        // The sequence captions follow the channel captions in the same array, so sequence 0 is at
        // 12 and sequence 15 at 27.
        LabelChannels[kChannels + n] =
            label(FrameSequenceName, QStringLiteral("LabelChannels_%1").arg(kChannels + n),
                  tr("Seq n\u00B0%1").arg(n), {8, y, 56, kRowHeight});
        TextSeqName[n] = textBox(FrameSequenceName, QStringLiteral("TextSeqName_%1").arg(n),
                                 {66, y, 96, kRowHeight}, false);
        TextSeqName[n]->setValidator(new StorableTextValidator(TextSeqName[n]));
        TextSeqName[n]->setAccessibleName(tr("Sequence %1 name").arg(n));
    }
}

void DialogConfig::buildButtons()
{
    Label1 = label(this, QStringLiteral("Label1"), tr("Number of Channels"), {16, 380, 130, 22});
    TextChannelNum = textBox(this, QStringLiteral("TextChannelNum"), {150, 380, 30, 22}, true);
    TextChannelNum->setTypingLimit(2);
    TextChannelNum->setText(QStringLiteral("12"));
    TextChannelNum->setAccessibleName(tr("Number of channels"));

    OKButton = button(this, "OKButton", tr("OK"), {8, 414, 100, 28});
    CommandUpdate = button(this, "CommandUpdate", tr("Update"), {178, 414, 100, 28});
    CancelButton = button(this, "CancelButton", tr("Cancel"), {348, 414, 100, 28});
}

void DialogConfig::connectEvents()
{
    // k runs over value and degree boxes alike, and the flag tells the logic which array is meant:
    // true for the maxima, false for the minima.
    for (int k = 0; k < 2 * kChannels; ++k) {
        TextConstrains_Up[k]->setKeyFilter(
            [this, k](int key) { return logic_.limitKeyPress(true, k, key); });
        TextConstrains_Down[k]->setKeyFilter(
            [this, k](int key) { return logic_.limitKeyPress(false, k, key); });
        connect(TextConstrains_Up[k], &TextBox::focusLost, this,
                [this, k] { logic_.limitLostFocus(true, k); });
        connect(TextConstrains_Down[k], &TextBox::focusLost, this,
                [this, k] { logic_.limitLostFocus(false, k); });
    }
    // This box has no focusLost handler, so leaving it tells the logic nothing; the logic sees its
    // keys here and its content through text().
    TextChannelNum->setKeyFilter([this](int key) { return logic_.channelNumKeyPress(key); });

    // The logic must take over the entries before accept(), because accept() leads to done(),
    // which unloads it.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        logic_.OKButton();
        accept();
    });
    // Hands the entries to the logic as well, but leaves the dialog open.
    connect(CommandUpdate, &QPushButton::clicked, this, [this] { logic_.CommandUpdate(); });
    // Goes straight to done() without calling OKButton() or CommandUpdate() on the logic.
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(CommandResetConfig, &QPushButton::clicked, this,
            [this] { logic_.CommandResetConfig(); });
    connect(CommandResetLabel, &QPushButton::clicked, this, [this] { logic_.CommandResetLabel(); });
}

void DialogConfig::done(int result)
{
    // The flag is cleared before unload(), so a second done(), even one reached from within
    // unload(), does not unload again. Nothing sets it back, so a dialog that has been closed
    // needs a new object to be loaded again.
    if (loaded_) {
        loaded_ = false;
        logic_.unload();
    }
    // Hides the dialog only after unload() has enabled the main window, which can then take the
    // focus; a disabled window could not.
    QDialog::done(result);
}

TextBox *DialogConfig::box(Box box, int index) const
{
    // at() throws on an index outside the array: limits take 0 to 23, channel labels 0 to 11 and
    // sequence names 0 to 15. ChannelNum is a single box and ignores the index.
    switch (box) {
    case Box::ConstrainsUp:
        return TextConstrains_Up.at(index);
    case Box::ConstrainsDown:
        return TextConstrains_Down.at(index);
    case Box::Channels:
        return TextChannels.at(index);
    case Box::SeqName:
        return TextSeqName.at(index);
    case Box::ChannelNum:
        return TextChannelNum;
    }
    // Reached only by a value outside the enumeration, so that every path returns a box.
    return TextChannelNum;
}

QString DialogConfig::text(Box b, int index) const
{
    return box(b, index)->text();
}

void DialogConfig::setText(Box b, int index, const QString &text)
{
    box(b, index)->setText(text);
}

void DialogConfig::setChannelCaptions(int channel, const QString &caption)
{
    // A channel's caption stands in two frames and both must change together. LabelConstrain goes
    // first and throws from 12 on, so a wrong channel cannot overwrite a sequence caption in the
    // longer LabelChannels.
    LabelConstrain.at(channel)->setText(caption);
    LabelChannels.at(channel)->setText(caption);
}

} // namespace seq
