// The configuration dialog on the real main window, offscreen.

#include "files/StoredText.h"
#include "support/ui/Form1Access.h"
#include "ui/DialogConfig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace seq;

namespace {

// Opens the dialog from the menu, as the user does.
DialogConfig *open(Form1 &w)
{
    // Goes through the menu action, so the code that loads the boxes and disables the main window
    // runs too. Tests keep using the returned pointer after the dialog has closed.
    test::ui(w).Configuration->trigger();
    return test::Form1Access::dialogConfig(w);
}

// Types `keys` one key at a time, characters outside ASCII included.
void type(TextBox *box, const QString &keys)
{
    for (QChar c : keys) {
        // QTest::keyClick with a char accepts only ASCII. Other characters are sent as press and
        // release events that carry the character as their text, which is what the box has to
        // filter.
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Replaces the whole text but neither presses Enter nor leaves the box, so only the filtering of
// keys has run afterwards. Validation needs a Return key or leave().
void retype(TextBox *box, const QString &keys)
{
    box->clear();
    type(box, keys);
}

// Delivers the focus-out event directly, so the test needs neither an active window nor a box that
// really has the focus. sendEvent returns after the box has handled it.
void leave(TextBox *box)
{
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &event);
}

bool editingEnabled(const Form1 &w)
{
    return w.isEnabled() && test::ui(w).FrameBuffEdit->isEnabled() &&
           test::ui(w).ListSequence->isEnabled() && test::ui(w).FrameMan->isEnabled() &&
           test::ui(w).FramePCEmu->isEnabled();
}

// Not the plain negation of editingEnabled: every part must be off. A window that is only partly
// switched fails both checks.
bool editingDisabled(const Form1 &w)
{
    return !w.isEnabled() && !test::ui(w).FrameBuffEdit->isEnabled() &&
           !test::ui(w).ListSequence->isEnabled() && !test::ui(w).FrameMan->isEnabled() &&
           !test::ui(w).FramePCEmu->isEnabled();
}

} // namespace

// Each test builds its own Declaration and Form1, so what one test stores cannot reach the next.
// Most follow the same path: type into the dialog, press one of its buttons, then look at the
// configuration and the main window.
class TestDialogConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the decimal separator to a point, so that texts such as "63.5 °" do not depend on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void opensFromTheMenuAndDisablesTheMainWindow();
    void closingInAnyWayEnablesTheMainWindow_data();
    void closingInAnyWayEnablesTheMainWindow();
    void captionsAndNames();
    void layoutReadsLeftToRight();
    void typedLimitsAreFilteredAndValidated();
    void maximumBoxTakesThreeCharacters();
    void degreeBoxesTakeNoKeys();
    void channelBoxValidatesOnEnter();
    void labelsRefuseWhatTheFilesCannotHold();
    void okNarrowsTheSliders();
    void minimumAboveMaximumDoesNotBreakTheSlider();
    void okRefreshesTheMainWindow();
    void cancelLeavesEverythingAndReopeningShowsStoredValues();
    void updateThenCancelKeepsWhatUpdateStored();
    void resetThenCancelChangesNothing();
    void storedMaximumShownWhole();
    void rendersToPng();
};

void TestDialogConfig::opensFromTheMenuAndDisablesTheMainWindow()
{
    Declaration d;
    Form1 w(d);
    w.show();
    QCOMPARE(test::ui(w).Configuration->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    DialogConfig *dialog = open(w);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The dialog does not block the main window by being modal, which is why the main window has
    // to be disabled explicitly.
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->isEnabled());
    // Disabling the main window must not spread to the dialog or to the boxes in it.
    QVERIFY(dialog->TextConstrains_Up[0]->isEnabled());
    QVERIFY(editingDisabled(w));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Configuration Window"));
    QVERIFY(dialog->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
}

void TestDialogConfig::closingInAnyWayEnablesTheMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "Escape";
}

void TestDialogConfig::closingInAnyWayEnablesTheMainWindow()
{
    QFETCH(QString, how);
    Declaration d;
    Form1 w(d);
    w.show();
    test::ui(w).FrameMan->setEnabled(false); // whatever they were, they are enabled after
    DialogConfig *dialog = open(w);
    // Four ways out, one per data row; the last branch stands for Escape. Each must pass through
    // the same clean-up, or the main window would stay disabled with no dialog left to release it.
    if (how == QLatin1String("OK"))
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    else if (how == QLatin1String("Cancel"))
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    else if (how == QLatin1String("close"))
        QVERIFY(dialog->close());
    else
        QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    // Closing also marks the dialog as not loaded, although the object still exists and can be
    // asked.
    QVERIFY(!dialog->isLoaded());
    QVERIFY(editingEnabled(w));

    // A second round shows that opening loads the dialog and disables the window again, and does
    // not do so just the first time.
    DialogConfig *again = open(w);
    QVERIFY(again->isLoaded());
    QVERIFY(editingDisabled(w));
}

void TestDialogConfig::captionsAndNames()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    QCOMPARE(dialog->FrameConstrain->title(), QStringLiteral("Constrains"));
    QCOMPARE(dialog->FrameLabels->title(), QStringLiteral("Labels"));
    QCOMPARE(dialog->FrameSequenceName->title(), QStringLiteral("Sequences Name"));
    QCOMPARE(dialog->LabelMax->text(), QStringLiteral("Max Value"));
    QCOMPARE(dialog->LabelMin->text(), QStringLiteral("Min Value"));
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Number of Channels"));
    QCOMPARE(dialog->OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(dialog->CommandUpdate->text(), QStringLiteral("Update"));
    QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->CommandResetConfig->text(), QStringLiteral("Reset"));
    QCOMPARE(dialog->CommandResetLabel->text(), QStringLiteral("Reset"));
    // LabelChannels is shared: the first 12 entries belong to the channels, and the sequence
    // labels start at index 12.
    for (int n = 0; n < kSequences; ++n) {
        QCOMPARE(dialog->LabelChannels[12 + n]->text(), QStringLiteral("Seq n\u00B0%1").arg(n));
        QCOMPARE(dialog->TextSeqName[n]->accessibleName(),
                 QStringLiteral("Sequence %1 name").arg(n));
    }
    for (int i = 0; i < kChannels; ++i) {
        QCOMPARE(dialog->LabelConstrain[i]->text(), QStringLiteral("Ch%1").arg(i));
        QCOMPARE(dialog->LabelChannels[i]->text(), QStringLiteral("Ch%1").arg(i));
        QCOMPARE(dialog->TextConstrains_Up[i]->accessibleName(),
                 QStringLiteral("Channel %1 maximum").arg(i));
        QCOMPARE(dialog->TextConstrains_Down[i]->accessibleName(),
                 QStringLiteral("Channel %1 minimum").arg(i));
        // The degree boxes sit 12 places after the boxes they are derived from, in the maximum and
        // the minimum array alike.
        QCOMPARE(dialog->TextConstrains_Up[i + 12]->accessibleName(),
                 QStringLiteral("Channel %1 maximum in degrees").arg(i));
        QCOMPARE(dialog->TextConstrains_Down[i + 12]->accessibleName(),
                 QStringLiteral("Channel %1 minimum in degrees").arg(i));
        QCOMPARE(dialog->TextChannels[i]->accessibleName(),
                 QStringLiteral("Channel %1 label").arg(i));
        // The mask leaves just the horizontal centring bit, so a vertical alignment flag does not
        // matter.
        for (TextBox *b : {dialog->TextConstrains_Up[i], dialog->TextConstrains_Down[i],
                           dialog->TextConstrains_Up[i + 12], dialog->TextConstrains_Down[i + 12]})
            QCOMPARE(b->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // The degree boxes are read-only because they are computed from the limits; the limits
        // themselves stay editable.
        QVERIFY(dialog->TextConstrains_Up[i + 12]->isReadOnly());
        QVERIFY(dialog->TextConstrains_Down[i + 12]->isReadOnly());
        QVERIFY(!dialog->TextConstrains_Up[i]->isReadOnly());
    }
    QCOMPARE(dialog->TextChannelNum->accessibleName(), QStringLiteral("Number of channels"));
    QCOMPARE(dialog->TextChannelNum->typingLimit(), 2);
    // 0 stands for no typing limit: a minimum box takes "-1234" whole.
    QCOMPARE(dialog->TextConstrains_Down[0]->typingLimit(), 0);
}

void TestDialogConfig::layoutReadsLeftToRight()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    // Only relations between positions are tested, not pixel values, so spacing and sizes can
    // change as long as the order from left to right and from top to bottom holds.
    const QRect constrain = dialog->FrameConstrain->geometry();
    const QRect labels = dialog->FrameLabels->geometry();
    const QRect names = dialog->FrameSequenceName->geometry();
    QVERIFY(constrain.right() < labels.left());
    QVERIFY(labels.right() < names.left());
    QVERIFY(names.height() > constrain.height());
    QVERIFY(names.bottom() >= dialog->OKButton->geometry().bottom());
    QVERIFY(dialog->TextChannelNum->y() > constrain.bottom());
    QVERIFY(dialog->OKButton->y() > dialog->TextChannelNum->geometry().bottom());
    QVERIFY(dialog->OKButton->x() < dialog->CommandUpdate->x());
    QVERIFY(dialog->CommandUpdate->x() < dialog->CancelButton->x());
    QVERIFY(dialog->CancelButton->geometry().right() < names.left());
    for (int i = 0; i < kChannels; ++i) {
        QList<int> xs;
        // The expected order in a row: label, maximum, its degrees, minimum, its degrees. The
        // casts give labels and boxes one common type, which the braced list needs.
        for (QWidget *c : {static_cast<QWidget *>(dialog->LabelConstrain[i]),
                           static_cast<QWidget *>(dialog->TextConstrains_Up[i]),
                           static_cast<QWidget *>(dialog->TextConstrains_Up[i + 12]),
                           static_cast<QWidget *>(dialog->TextConstrains_Down[i]),
                           static_cast<QWidget *>(dialog->TextConstrains_Down[i + 12])}) {
            xs << c->x();
            QCOMPARE(c->y(), dialog->LabelConstrain[i]->y());
        }
        QVERIFY(std::is_sorted(xs.begin(), xs.end()));
        // is_sorted also accepts equal values, so a row whose widgets all lie at the same x would
        // pass without this check.
        QVERIFY(xs.first() < xs.last());
        if (i > 0)
            QVERIFY(dialog->TextChannels[i]->y() > dialog->TextChannels[i - 1]->y());
    }
}

void TestDialogConfig::typedLimitsAreFilteredAndValidated()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    TextBox *max = dialog->TextConstrains_Up[2];
    TextBox *min = dialog->TextConstrains_Down[2];

    // Two stages: the letter, the point and the space are dropped while typing, which leaves 200,
    // and only leaving the box limits that to 127. The degree box at 2 + 12 = 14 follows with 63.5
    // °.
    retype(max, QStringLiteral("2a0. 0"));
    QCOMPARE(max->text(), QStringLiteral("200"));
    leave(max);
    QCOMPARE(max->text(), QStringLiteral("127"));
    QCOMPARE(dialog->TextConstrains_Up[14]->text(), QStringLiteral("63.5 \u00B0"));

    // The minimum box is validated by Return here, without leaving it. -300 stops at -127, which
    // is -63.5 °.
    retype(min, QStringLiteral("-300"));
    QTest::keyClick(min, Qt::Key_Return);
    QCOMPARE(min->text(), QStringLiteral("-127"));
    QCOMPARE(dialog->TextConstrains_Down[14]->text(), QStringLiteral("-63.5 \u00B0"));

    // An empty box counts as zero, and so does the lone minus further down. Qt::Key_Enter is the
    // keypad key and must work like Return.
    min->clear();
    QTest::keyClick(min, Qt::Key_Enter);
    QCOMPARE(min->text(), QStringLiteral("0"));
    QCOMPARE(dialog->TextConstrains_Down[14]->text(), QStringLiteral("0 \u00B0"));

    retype(max, QStringLiteral("-"));
    leave(max);
    QCOMPARE(max->text(), QStringLiteral("0"));
    QCOMPARE(dialog->TextConstrains_Up[14]->text(), QStringLiteral("0 \u00B0"));

    // A maximum may be negative, and an odd one keeps its half degree: -45 / 2 = -22.5.
    retype(max, QStringLiteral("-45"));
    leave(max);
    QCOMPARE(dialog->TextConstrains_Up[14]->text(), QStringLiteral("-22.5 \u00B0"));
    QCOMPARE(d.config.ConstraintMax[2], std::int16_t(127)); // nothing stored yet
}

void TestDialogConfig::maximumBoxTakesThreeCharacters()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    // The sign counts as one of the three characters, so "-1234" is cut to "-12". The minimum box
    // below takes the same keys in full.
    retype(dialog->TextConstrains_Up[0], QStringLiteral("-1234"));
    QCOMPARE(dialog->TextConstrains_Up[0]->text(), QStringLiteral("-12"));
    retype(dialog->TextConstrains_Down[0], QStringLiteral("-1234"));
    QCOMPARE(dialog->TextConstrains_Down[0]->text(), QStringLiteral("-1234"));
}

void TestDialogConfig::degreeBoxesTakeNoKeys()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    // Index 12 is the degree box of channel 0. Its maximum is 127 by default, hence the 63.5 °
    // that has to survive the keys, Return and leaving.
    TextBox *degrees = dialog->TextConstrains_Up[12];
    QTest::keyClicks(degrees, QStringLiteral("5-"));
    QTest::keyClick(degrees, Qt::Key_Backspace);
    QTest::keyClick(degrees, Qt::Key_Return);
    leave(degrees);
    QCOMPARE(degrees->text(), QStringLiteral("63.5 \u00B0"));
}

void TestDialogConfig::channelBoxValidatesOnEnter()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    TextBox *count = dialog->TextChannelNum;
    // The filter leaves 15, which is more than the 12 channels there are, but the box keeps it
    // until Return is pressed.
    retype(count, QStringLiteral("1x. 5"));
    QCOMPARE(count->text(), QStringLiteral("15"));
    leave(count); // no validation on leaving
    QCOMPARE(count->text(), QStringLiteral("15"));
    QTest::keyClick(count, Qt::Key_Return);
    QCOMPARE(count->text(), QStringLiteral("12"));
    // A minus sign gets through the filter, and Return then raises the negative count to 0.
    retype(count, QStringLiteral("-3"));
    QTest::keyClick(count, Qt::Key_Return);
    QCOMPARE(count->text(), QStringLiteral("0"));
}

// Every key and paste that would leave a label or name the files cannot hold
// is refused; everything else, double quotes included, is taken.
void TestDialogConfig::labelsRefuseWhatTheFilesCannotHold()
{
    Declaration d;
    Form1 w(d);
    // Has to be set before the dialog opens, because opening fills the boxes from the
    // configuration.
    d.config.ChannelLabel[1] = QStringLiteral("5\" arm"); // as a file can hold it
    DialogConfig *dialog = open(w);
    TextBox *label = dialog->TextChannels[0];
    // Refused on the way are the first quote, the euro sign and the comma. The quote after A and
    // the accented letter are taken, which leaves A"bc é.
    retype(label, QStringLiteral("\"A\"b\u20ACc, \u00E9"));
    QCOMPARE(label->text(), QStringLiteral("A\"bc \u00E9")); // no leading quote, no comma
    // An insertion is taken or refused as a whole: one bad character in the middle also keeps out
    // the x and the y around it.
    label->insert(QStringLiteral("x\u4E2Dy"));               // a paste
    QCOMPARE(label->text(), QStringLiteral("A\"bc \u00E9"));
    label->insert(QStringLiteral("x,y"));
    QCOMPARE(label->text(), QStringLiteral("A\"bc \u00E9"));
    label->insert(QStringLiteral("x\"y"));
    QCOMPARE(label->text(), QStringLiteral("A\"bc \u00E9x\"y"));
    label->home(false);
    // Deleting is checked too, because it is the remaining text that counts: without the A the
    // label would begin with a quote.
    QTest::keyClick(label, Qt::Key_Delete); // would leave a leading quote
    QCOMPARE(label->text(), QStringLiteral("A\"bc \u00E9x\"y"));

    TextBox *name = dialog->TextSeqName[4];
    // Sequence names follow other rules than labels: the comma is taken, while the quote and the
    // dash are refused. Only the three spaces around them remain at the end.
    type(name, QStringLiteral("Walk, slow \" \u2013 "));
    QCOMPARE(name->text(), QStringLiteral("Walk, slow   "));
    // The name holds 13 characters by now, so room is kMaxTextLength - 13. One character more is
    // refused as a whole and not cut to fit; exactly room fills the box, and after that a single
    // key is refused too.
    const qsizetype room = files::kMaxTextLength - name->text().size();
    name->insert(QString(room + 1, QLatin1Char('x')));
    QCOMPARE(name->text(), QStringLiteral("Walk, slow   ")); // past the longest text
    name->insert(QString(room, QLatin1Char('x')));
    QCOMPARE(name->text().size(), files::kMaxTextLength);
    type(name, QStringLiteral("x"));
    QCOMPARE(name->text().size(), files::kMaxTextLength);

    TextBox *loaded = dialog->TextChannels[1];
    QCOMPARE(loaded->text(), QStringLiteral("5\" arm"));
    loaded->end(false);
    // A quote at the end of a label is allowed, the comma after it is not. So s and the quote are
    // added and nothing else.
    type(loaded, QStringLiteral("s\","));
    QCOMPARE(loaded->text(), QStringLiteral("5\" arms\""));

    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QCOMPARE(d.config.ChannelLabel[0], QStringLiteral("A\"bc \u00E9x\"y"));
    QCOMPARE(d.config.ChannelLabel[1], QStringLiteral("5\" arms\""));
    QCOMPARE(d.config.SequenceName[4],
             QStringLiteral("Walk, slow   ") + QString(room, QLatin1Char('x')));
}

void TestDialogConfig::okNarrowsTheSliders()
{
    Declaration d;
    Form1 w(d);
    // Above the coming limit, so that narrowing the range has to push the slider back. The spy is
    // created after this move and does not count it.
    test::ui(w).CWSlide1[3]->setValue(250);
    QSignalSpy moves(test::ui(w).CWSlide1[3], &CWSlide::valueChanged);
    DialogConfig *dialog = open(w);
    retype(dialog->TextConstrains_Up[3], QStringLiteral("100"));
    leave(dialog->TextConstrains_Up[3]);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);

    // 100 + 128 = 228: the slider is pulled to its new maximum. It reports that with exactly one
    // signal, which carries the channel and the new position.
    QCOMPARE(test::ui(w).CWSlide1[3]->value(), 228);
    QCOMPARE(test::ui(w).CWSlide1[3]->axisMaximum(), 228);
    QCOMPARE(test::ui(w).CWSlide1[3]->axisMinimum(), 1);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.at(0), (QVariantList{3, 228}));
    QCOMPARE(d.config.ConstraintMax[3], std::int16_t(100));
    // A limit of one channel must leave the ranges of the others at 1 to 255.
    for (int c = 0; c < kChannels; ++c) {
        if (c == 3)
            continue;
        QCOMPARE(test::ui(w).CWSlide1[c]->axisMaximum(), 255);
        QCOMPARE(test::ui(w).CWSlide1[c]->axisMinimum(), 1);
    }
    QVERIFY(!dialog->isVisible());
}

void TestDialogConfig::minimumAboveMaximumDoesNotBreakTheSlider()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    retype(dialog->TextConstrains_Up[0], QStringLiteral("-10"));
    retype(dialog->TextConstrains_Down[0], QStringLiteral("20"));
    QTest::mouseClick(dialog->CommandUpdate, Qt::LeftButton);
    // Limits in the wrong order are stored as typed, neither swapped nor refused. On the slider
    // they become -10 + 128 = 118 and 20 + 128 = 148.
    QCOMPARE(d.config.ConstraintMax[0], std::int16_t(-10));
    QCOMPARE(d.config.ConstraintMin[0], std::int16_t(20));
    QCOMPARE(test::ui(w).CWSlide1[0]->axisMaximum(), 118);
    QCOMPARE(test::ui(w).CWSlide1[0]->axisMinimum(), 148);
    // With crossed limits the minimum wins: the slider goes to 148, although that is above its
    // maximum, and later values end there too.
    QCOMPARE(test::ui(w).CWSlide1[0]->value(), 148);
    test::ui(w).CWSlide1[0]->setValue(0);
    QCOMPARE(test::ui(w).CWSlide1[0]->value(), 148);
}

void TestDialogConfig::okRefreshesTheMainWindow()
{
    Declaration d;
    Form1 w(d);
    w.show();
    DialogConfig *dialog = open(w);
    retype(dialog->TextChannels[2], QStringLiteral("Wrist"));
    retype(dialog->TextSeqName[0], QStringLiteral("Wave"));
    retype(dialog->TextChannelNum, QStringLiteral("4"));
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QCOMPARE(test::ui(w).LabelChannels[2]->text(), QStringLiteral("Wrist"));
    QCOMPARE(test::ui(w).CWSlide1[2]->caption(), QStringLiteral("Wrist"));
    // The dialog's own captions take the new label as well. They can still be read after OK has
    // closed it.
    QCOMPARE(dialog->LabelConstrain[2]->text(), QStringLiteral("Wrist"));
    QCOMPARE(dialog->LabelChannels[2]->text(), QStringLiteral("Wrist"));
    QCOMPARE(test::ui(w).LabelSequenceName->text(), QStringLiteral("Wave"));
    QCOMPARE(d.config.ChannelCount, std::int16_t(4));
    // A count of 4 shows channels 0 to 3, so the border lies between 3 and 4. isVisible needs a
    // shown parent, hence the w.show() at the start.
    QVERIFY(test::ui(w).CWSlide1[3]->isVisible());
    QVERIFY(!test::ui(w).CWSlide1[4]->isVisible());
}

void TestDialogConfig::cancelLeavesEverythingAndReopeningShowsStoredValues()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    // Fills every kind of box with a value other than the default, so a field that slips through
    // on Cancel is caught by the comparisons below.
    for (int i = 0; i < kChannels; ++i) {
        retype(dialog->TextConstrains_Up[i], QStringLiteral("5"));
        retype(dialog->TextConstrains_Down[i], QStringLiteral("-5"));
        retype(dialog->TextChannels[i], QStringLiteral("x"));
    }
    for (int n = 0; n < kSequences; ++n)
        retype(dialog->TextSeqName[n], QStringLiteral("n"));
    retype(dialog->TextChannelNum, QStringLiteral("3"));
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);

    // A fresh Declaration supplies the defaults, so the test need not repeat them channel by
    // channel.
    const Declaration defaults;
    QCOMPARE(d.config.ConstraintMax, defaults.config.ConstraintMax);
    QCOMPARE(d.config.ConstraintMin, defaults.config.ConstraintMin);
    QCOMPARE(d.config.ChannelLabel, defaults.config.ChannelLabel);
    QCOMPARE(d.config.SequenceName, defaults.config.SequenceName);
    QCOMPARE(d.config.ChannelCount, std::int16_t(12));
    QCOMPARE(test::ui(w).LabelChannels[0]->text(), QStringLiteral("Ch0"));
    QCOMPARE(test::ui(w).CWSlide1[0]->axisMaximum(), 255);

    // Opening again must reload the boxes from the configuration; otherwise the discarded 5 and x
    // would still be there.
    dialog = open(w);
    QCOMPARE(dialog->TextConstrains_Up[0]->text(), QStringLiteral("127"));
    QCOMPARE(dialog->TextChannels[0]->text(), QStringLiteral("Ch0"));
    QCOMPARE(dialog->TextSeqName[0]->text(), QString());
    QCOMPARE(dialog->TextChannelNum->text(), QStringLiteral("12"));
}

void TestDialogConfig::updateThenCancelKeepsWhatUpdateStored()
{
    Declaration d;
    Form1 w(d);
    DialogConfig *dialog = open(w);
    retype(dialog->TextConstrains_Down[5], QStringLiteral("-60"));
    retype(dialog->TextChannels[5], QStringLiteral("Hip"));
    // Update stores and refreshes like OK but keeps the dialog open, so the main window has to
    // stay disabled. The minimum -60 puts the slider's lower end at 128 - 60 = 68.
    QTest::mouseClick(dialog->CommandUpdate, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(editingDisabled(w));
    QCOMPARE(d.config.ConstraintMin[5], std::int16_t(-60));
    QCOMPARE(test::ui(w).CWSlide1[5]->axisMinimum(), 68);
    QCOMPARE(test::ui(w).LabelChannels[5]->text(), QStringLiteral("Hip"));
    QCOMPARE(dialog->TextChannels[5]->text(), QStringLiteral("Hip")); // boxes as they are

    retype(dialog->TextChannels[5], QStringLiteral("Knee"));
    // Cancel drops only what was typed since the last Update. It does not take back what Update
    // has stored, so Hip remains and Knee is lost.
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    QCOMPARE(d.config.ChannelLabel[5], QStringLiteral("Hip"));
    QCOMPARE(d.config.ConstraintMin[5], std::int16_t(-60));
    QCOMPARE(test::ui(w).CWSlide1[5]->axisMinimum(), 68);
}

void TestDialogConfig::resetThenCancelChangesNothing()
{
    Declaration d;
    Form1 w(d);
    // Both values differ from the defaults, so the test can tell a reset of the boxes from a reset
    // of the configuration.
    d.config.ConstraintMax[1] = 50;
    d.config.ChannelLabel[1] = QStringLiteral("Neck");
    DialogConfig *dialog = open(w);
    // The two Reset buttons write defaults into the boxes, degrees included, and leave the
    // configuration alone. The values would be stored only by a later OK or Update.
    QTest::mouseClick(dialog->CommandResetConfig, Qt::LeftButton);
    QTest::mouseClick(dialog->CommandResetLabel, Qt::LeftButton);
    QCOMPARE(dialog->TextConstrains_Up[1]->text(), QStringLiteral("127"));
    QCOMPARE(dialog->TextConstrains_Up[13]->text(), QStringLiteral("63.5 \u00B0"));
    QCOMPARE(dialog->TextConstrains_Down[13]->text(), QStringLiteral("-63.5 \u00B0"));
    QCOMPARE(dialog->TextChannels[1]->text(), QStringLiteral("Ch1"));
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    QCOMPARE(d.config.ConstraintMax[1], std::int16_t(50));
    QCOMPARE(d.config.ChannelLabel[1], QStringLiteral("Neck"));
}

void TestDialogConfig::storedMaximumShownWhole()
{
    Declaration d;
    Form1 w(d);
    d.config.ConstraintMax[6] = 1000; // from a loaded file
    DialogConfig *dialog = open(w);
    // The limit of three characters applies to typing and not to text set when loading, so 1000 is
    // not cut to 100. Its degrees are 500.
    QCOMPARE(dialog->TextConstrains_Up[6]->text(), QStringLiteral("1000"));
    QCOMPARE(dialog->TextConstrains_Up[18]->text(), QStringLiteral("500 \u00B0"));
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton); // stored as shown
    QCOMPARE(d.config.ConstraintMax[6], std::int16_t(1000));
    // An untouched value beyond the typing range goes through OK unchanged, and the slider's range
    // follows it: 1000 + 128 = 1128.
    QCOMPARE(test::ui(w).CWSlide1[6]->axisMaximum(), 1128);
}

void TestDialogConfig::rendersToPng()
{
    Declaration d;
    Form1 w(d);
    w.show();
    DialogConfig *dialog = open(w);
    // Waits until the window system has shown the dialog, so that the picture is taken of a
    // finished layout.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // SERVO_TEST_BUILD_DIR must be a string literal, since QStringLiteral takes nothing else. The
    // picture is not compared with anything; the test fails only if it cannot be saved.
    const QString path = QStringLiteral(SERVO_TEST_BUILD_DIR) + QStringLiteral("/dialogconfig.png");
    QVERIFY(dialog->grab().save(path));
}

QTEST_MAIN(TestDialogConfig)
#include "tst_dialogconfig.moc"
