// The configuration dialog's logic against a recording view and main window.

#include "controllers/ConfigDialogLogic.h"
#include "data/NumberBox.h"

#include <QLocale>
#include <QtTest>

#include <map>

using namespace seq;
using Box = ConfigDialogView::Box;

Q_DECLARE_METATYPE(seq::ConfigDialogView::Box)

namespace {

// Keeps box texts in a map and calls nothing back. Writing a text therefore never starts
// validation; a test has to send the key or the focus loss itself.
class FakeView : public ConfigDialogView {
public:
    QString text(Box box, int index) const override
    {
        // A lookup with find() leaves the map unchanged, which a const method needs. A box that
        // was never written reads as an empty text.
        const auto it = texts.find({box, index});
        return it == texts.end() ? QString() : it->second;
    }
    void setText(Box box, int index, const QString &text) override { texts[{box, index}] = text; }
    void setChannelCaptions(int channel, const QString &caption) override
    {
        captions[channel] = caption;
    }

    std::map<std::pair<Box, int>, QString> texts;
    std::array<QString, kChannels> captions;
};

// Stands in for the main window. It keeps the latest state for plain checks and a log of calls for
// checks on their order; captions are kept but not logged.
class FakeHost : public ConfigDialogHost {
public:
    FakeHost()
    {
        // The starting state is a centred slider on the full axis. It matches the default limits:
        // 128 - 127 = 1 and 128 + 127 = 255.
        value.fill(128);
        axisMinimum.fill(1);
        axisMaximum.fill(255);
    }
    void setEditingEnabled(bool enabled) override
    {
        editingEnabled = enabled;
        // The flag is written as a number, so disabling gives "enabled 0".
        log << QStringLiteral("enabled %1").arg(enabled);
    }
    void setChannelCaption(int channel, const QString &caption) override
    {
        captions[channel] = caption;
    }
    int sliderValue(int channel) const override { return value[channel]; }
    void setSliderValue(int channel, int v) override
    {
        // The value is taken as given and not held to the axis, so any move into a narrower range
        // has to come from the logic under test.
        value[channel] = v;
        log << QStringLiteral("value %1 %2").arg(channel).arg(v);
    }
    void setSliderAxisMaximum(int channel, int maximum) override
    {
        axisMaximum[channel] = maximum;
        log << QStringLiteral("axis maximum %1 %2").arg(channel).arg(maximum);
    }
    void setSliderAxisMinimum(int channel, int minimum) override
    {
        axisMinimum[channel] = minimum;
        log << QStringLiteral("axis minimum %1 %2").arg(channel).arg(minimum);
    }
    void ConfigRefresh() override { log << QStringLiteral("ConfigRefresh"); }

    bool editingEnabled = true;
    std::array<int, kChannels> value{};
    std::array<int, kChannels> axisMinimum{};
    std::array<int, kChannels> axisMaximum{};
    std::array<QString, kChannels> captions;
    QStringList log;
};

// The constructor does not call load(), so a test can first change `d.config` to what the dialog
// should find when it opens.
struct Rig {
    Declaration d;
    FakeView view;
    FakeHost host;
    ConfigDialogLogic logic{d.config, view, host};

    QString text(Box box, int index) const { return view.text(box, index); }
    // Only replaces the text, as typing does before Enter or a focus change.
    void type(Box box, int index, const QString &text) { view.setText(box, index, text); }
};

// Configuration fields, to see that nothing but storing changes them.
struct Config {
    // The fields are copied, so a snapshot stays as it was when the configuration changes later.
    // The defaulted comparison covers all of them, and a field added to the configuration must be
    // added here to be watched.
    explicit Config(const Declaration &d)
        : labels(d.config.ChannelLabel)
        , maxima(d.config.ConstraintMax)
        , minima(d.config.ConstraintMin)
        , count(d.config.ChannelCount)
        , names(d.config.SequenceName)
    {
    }
    bool operator==(const Config &) const = default;
    std::array<QString, kSequences> labels;
    std::array<std::int16_t, kSequences> maxima;
    std::array<std::int16_t, kSequences> minima;
    std::int16_t count;
    std::array<QString, kSequences> names;
};

// Half of the limit 127, as the degree boxes show it in the C locale.
const QString kDegrees635 = QStringLiteral("63.5 \u00B0");

} // namespace

// The default locale is the only state the tests share; each Rig is local to its test or loop
// pass.
class TestConfigDialogLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected texts use a decimal point, so the locale is fixed before the tests and does not
    // depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void opensWithDefaults();
    void opensWithStoredValues();
    void unloadEnablesMainWindow();
    void limitKeys_data();
    void limitKeys();
    void channelNumKeys_data();
    void channelNumKeys();
    void limitValidation_data();
    void limitValidation();
    void degreeBoxesIgnoreFocusLoss();
    void channelNumValidation_data();
    void channelNumValidation();
    void okStoresAndRefreshes();
    void storedChannelCountKeptInRange_data();
    void storedChannelCountKeptInRange();
    void slidersNarrowed();
    void minimumAboveMaximumStoredAsEntered();
    void updateThenCancelKeepsUpdate();
    void resetsChangeOnlyTheBoxes();
    void degreesUseTheUsersDecimalSeparator();
};

void TestConfigDialogLogic::opensWithDefaults()
{
    Rig rig;
    rig.logic.load();
    QVERIFY(!rig.host.editingEnabled);
    for (int i = 0; i < kChannels; ++i) {
        // Each limit has two boxes: indexes 0 to 11 hold the offset and the same index plus 12
        // holds its value in degrees, which is half the offset.
        QCOMPARE(rig.text(Box::ConstrainsUp, i), QStringLiteral("127"));
        QCOMPARE(rig.text(Box::ConstrainsDown, i), QStringLiteral("-127"));
        QCOMPARE(rig.text(Box::ConstrainsUp, i + 12), kDegrees635);
        QCOMPARE(rig.text(Box::ConstrainsDown, i + 12), QStringLiteral("-63.5 \u00B0"));
        QCOMPARE(rig.text(Box::Channels, i), QStringLiteral("Ch%1").arg(i));
        QCOMPARE(rig.view.captions[i], QStringLiteral("Ch%1").arg(i));
    }
    for (int n = 0; n < kSequences; ++n)
        QCOMPARE(rig.text(Box::SeqName, n), QString());
    QCOMPARE(rig.text(Box::ChannelNum, 0), QStringLiteral("12"));
    // The whole log is compared, so opening may disable the main window but must not move a
    // slider, change an axis or refresh.
    QCOMPARE(rig.host.log, QStringList{"enabled 0"});
}

void TestConfigDialogLogic::opensWithStoredValues()
{
    Rig rig;
    rig.d.config.ConstraintMax[2] = 126;
    rig.d.config.ConstraintMin[2] = 0;
    // Loading shows stored values as they are, without limiting them to 127. The 999 appears
    // unchanged with 499.5 degrees beside it, and -32768 gives -16384.
    rig.d.config.ConstraintMax[3] = 999; // only a loaded file gives this
    rig.d.config.ConstraintMin[3] = -32768;
    rig.d.config.ChannelLabel[4] = QStringLiteral("Wrist, left");
    rig.d.config.SequenceName[9] = QStringLiteral("Bow");
    rig.d.config.ChannelCount = 6;
    rig.logic.load();
    QCOMPARE(rig.text(Box::ConstrainsUp, 2), QStringLiteral("126"));
    // Box 14 belongs to channel 2. An even offset gives whole degrees without a decimal part: 126
    // / 2 = 63.
    QCOMPARE(rig.text(Box::ConstrainsUp, 14), QStringLiteral("63 \u00B0"));
    QCOMPARE(rig.text(Box::ConstrainsDown, 2), QStringLiteral("0"));
    QCOMPARE(rig.text(Box::ConstrainsDown, 14), QStringLiteral("0 \u00B0"));
    QCOMPARE(rig.text(Box::ConstrainsUp, 3), QStringLiteral("999"));
    QCOMPARE(rig.text(Box::ConstrainsUp, 15), QStringLiteral("499.5 \u00B0"));
    QCOMPARE(rig.text(Box::ConstrainsDown, 3), QStringLiteral("-32768"));
    QCOMPARE(rig.text(Box::ConstrainsDown, 15), QStringLiteral("-16384 \u00B0"));
    QCOMPARE(rig.text(Box::Channels, 4), QStringLiteral("Wrist, left"));
    QCOMPARE(rig.view.captions[4], QStringLiteral("Wrist, left"));
    QCOMPARE(rig.text(Box::SeqName, 9), QStringLiteral("Bow"));
    QCOMPARE(rig.text(Box::ChannelNum, 0), QStringLiteral("6"));
}

void TestConfigDialogLogic::unloadEnablesMainWindow()
{
    Rig rig;
    rig.logic.load();
    // The text is neither confirmed nor stored, so closing must drop it and leave the limit at
    // 127.
    rig.type(Box::ConstrainsUp, 0, QStringLiteral("5"));
    rig.logic.unload();
    QVERIFY(rig.host.editingEnabled);
    QCOMPARE(rig.d.config.ConstraintMax[0], std::int16_t(127));
}

void TestConfigDialogLogic::limitKeys_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("passes");
    for (char c = '0'; c <= '9'; ++c)
        QTest::addRow("digit %c", c) << 0 << int(c) << true;
    // The minus sign passes at any time, since the key check sees one key and not the finished
    // text. Misplaced signs are dealt with when the box is validated.
    QTest::newRow("minus") << 5 << int('-') << true;
    QTest::newRow("backspace") << 11 << kKeyBackspace << true;
    QTest::newRow("enter") << 3 << kKeyEnter << true;
    QTest::newRow("letter") << 0 << int('a') << false;
    QTest::newRow("point") << 0 << int('.') << false;
    QTest::newRow("comma") << 0 << int(',') << false;
    QTest::newRow("space") << 0 << int(' ') << false;
    QTest::newRow("plus") << 0 << int('+') << false;
    QTest::newRow("degree sign") << 0 << 0xB0 << false;
    // Indexes 12 to 23 are the degree boxes. They refuse even the keys that the offset boxes
    // accept, Backspace and Enter included, because their text is derived.
    QTest::newRow("degree box digit") << 12 << int('5') << false;
    QTest::newRow("degree box backspace") << 17 << kKeyBackspace << false;
    QTest::newRow("degree box enter") << 23 << kKeyEnter << false;
}

void TestConfigDialogLogic::limitKeys()
{
    QFETCH(int, index);
    QFETCH(int, key);
    QFETCH(bool, passes);
    // The upper and lower limits share the same key rules. Each pass gets a fresh Rig, since Enter
    // also validates and may rewrite the box.
    for (bool up : {true, false}) {
        Rig rig;
        rig.logic.load();
        QCOMPARE(rig.logic.limitKeyPress(up, index, key), passes);
    }
}

void TestConfigDialogLogic::channelNumKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("passes");
    // The accepted keys are the same as for the limit boxes: digits, minus, Backspace and Enter.
    QTest::newRow("digit") << int('7') << true;
    QTest::newRow("minus") << int('-') << true;
    QTest::newRow("backspace") << kKeyBackspace << true;
    QTest::newRow("enter") << kKeyEnter << true;
    QTest::newRow("letter") << int('x') << false;
    QTest::newRow("point") << int('.') << false;
    QTest::newRow("space") << int(' ') << false;
}

void TestConfigDialogLogic::channelNumKeys()
{
    QFETCH(int, key);
    QFETCH(bool, passes);
    Rig rig;
    rig.logic.load();
    QCOMPARE(rig.logic.channelNumKeyPress(key), passes);
}

void TestConfigDialogLogic::limitValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("degrees");
    // Numbers beyond 127 or -127 are pulled back to the nearer end, and the degrees follow the
    // corrected number, not the typed one.
    QTest::newRow("200") << "200"
                         << "127"
                         << "63.5 \u00B0";
    QTest::newRow("-300") << "-300"
                          << "-127"
                          << "-63.5 \u00B0";
    QTest::newRow("128") << "128"
                         << "127"
                         << "63.5 \u00B0";
    QTest::newRow("-128") << "-128"
                          << "-127"
                          << "-63.5 \u00B0";
    QTest::newRow("127 kept") << "127"
                              << "127"
                              << "63.5 \u00B0";
    QTest::newRow("-127 kept") << "-127"
                               << "-127"
                               << "-63.5 \u00B0";
    // Odd offsets keep their half degree: 99 / 2 = 49.5, with no rounding.
    QTest::newRow("99") << "99"
                        << "99"
                        << "49.5 \u00B0";
    QTest::newRow("-1") << "-1"
                        << "-1"
                        << "-0.5 \u00B0";
    // A text that is not a number counts as 0. This also holds for "12-", where the leading digits
    // are not used.
    QTest::newRow("empty") << ""
                           << "0"
                           << "0 \u00B0";
    QTest::newRow("lone minus") << "-"
                                << "0"
                                << "0 \u00B0";
    QTest::newRow("minus after digits") << "12-"
                                        << "0"
                                        << "0 \u00B0";
    QTest::newRow("two minus signs") << "--4"
                                     << "0"
                                     << "0 \u00B0";
    // A number within range keeps the text as typed. Only the degrees are worked out from its
    // value: 7 / 2 = 3.5.
    QTest::newRow("leading zeros kept") << "007"
                                        << "007"
                                        << "3.5 \u00B0";
    // These numbers do not fit into 64 bits. They must still end at the limit on their own side
    // and not fall back to 0 like unreadable text.
    QTest::newRow("huge") << "99999999999999999999"
                          << "127"
                          << "63.5 \u00B0";
    QTest::newRow("huge negative") << "-99999999999999999999"
                                   << "-127"
                                   << "-63.5 \u00B0";
}

void TestConfigDialogLogic::limitValidation()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, degrees);
    for (bool up : {true, false}) {
        // Enter and a focus loss must lead to the same result, so every row runs four times: both
        // limits with both ways of leaving the box.
        for (bool byEnter : {true, false}) {
            Rig rig;
            rig.logic.load();
            const Box box = up ? Box::ConstrainsUp : Box::ConstrainsDown;
            rig.type(box, 7, typed);
            if (byEnter)
                QVERIFY(rig.logic.limitKeyPress(up, 7, kKeyEnter));
            else
                rig.logic.limitLostFocus(up, 7);
            QCOMPARE(rig.text(box, 7), shown);
            // Box 19 is the degree partner of box 7. Box 6 is checked next to see that the
            // neighbouring channel keeps its default.
            QCOMPARE(rig.text(box, 19), degrees);
            QCOMPARE(rig.text(box, 6), up ? QStringLiteral("127") : QStringLiteral("-127"));
            QCOMPARE(rig.d.config.ConstraintMax[7], std::int16_t(127)); // nothing stored
            QCOMPARE(rig.d.config.ConstraintMin[7], std::int16_t(-127));
        }
    }
}

void TestConfigDialogLogic::degreeBoxesIgnoreFocusLoss()
{
    Rig rig;
    rig.logic.load();
    // Box 0 is the partner of box 12 and holds a number out of range. Leaving the degree box must
    // neither correct that number nor replace the unreadable "x".
    rig.type(Box::ConstrainsUp, 0, QStringLiteral("300"));
    rig.type(Box::ConstrainsUp, 12, QStringLiteral("x"));
    rig.logic.limitLostFocus(true, 12);
    QCOMPARE(rig.text(Box::ConstrainsUp, 0), QStringLiteral("300"));
    QCOMPARE(rig.text(Box::ConstrainsUp, 12), QStringLiteral("x"));
}

void TestConfigDialogLogic::channelNumValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The channel count is held between 0 and 12, both ends included, and unreadable text becomes
    // 0 as it does for the limits.
    QTest::newRow("15") << "15"
                        << "12";
    QTest::newRow("-3") << "-3"
                        << "0";
    QTest::newRow("13") << "13"
                        << "12";
    QTest::newRow("7 kept") << "7"
                            << "7";
    QTest::newRow("12 kept") << "12"
                             << "12";
    QTest::newRow("0 kept") << "0"
                            << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("lone minus") << "-"
                                << "0";
    QTest::newRow("minus after digit") << "4-"
                                       << "0";
}

void TestConfigDialogLogic::channelNumValidation()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Rig rig;
    rig.logic.load();
    rig.type(Box::ChannelNum, 0, typed);
    // Enter corrects the box and still passes. The configuration keeps its 12 until the dialog is
    // stored.
    QVERIFY(rig.logic.channelNumKeyPress(kKeyEnter));
    QCOMPARE(rig.text(Box::ChannelNum, 0), shown);
    QCOMPARE(rig.d.config.ChannelCount, std::int16_t(12));
}

void TestConfigDialogLogic::okStoresAndRefreshes()
{
    Rig rig;
    rig.logic.load();
    // Drops the entry made by load(), so the log holds only what the OK button causes.
    rig.host.log.clear();
    rig.type(Box::ConstrainsUp, 1, QStringLiteral("90"));
    rig.type(Box::ConstrainsDown, 1, QStringLiteral("-45"));
    rig.type(Box::Channels, 1, QStringLiteral("Elbow"));
    rig.type(Box::Channels, 11, QStringLiteral("Grip, soft"));
    rig.type(Box::SeqName, 15, QStringLiteral("Finale"));
    rig.type(Box::ChannelNum, 0, QStringLiteral("8"));
    rig.logic.OKButton();

    QCOMPARE(rig.d.config.ConstraintMax[1], std::int16_t(90));
    QCOMPARE(rig.d.config.ConstraintMin[1], std::int16_t(-45));
    QCOMPARE(rig.d.config.ConstraintMax[0], std::int16_t(127));
    QCOMPARE(rig.d.config.ChannelLabel[1], QStringLiteral("Elbow"));
    QCOMPARE(rig.d.config.ChannelLabel[11], QStringLiteral("Grip, soft"));
    QCOMPARE(rig.d.config.SequenceName[15], QStringLiteral("Finale"));
    QCOMPARE(rig.d.config.ChannelCount, std::int16_t(8));
    QCOMPARE(rig.host.captions[1], QStringLiteral("Elbow"));
    // A new label goes to the main window and to the dialog's own captions, so both are looked at
    // here.
    QCOMPARE(rig.view.captions[11], QStringLiteral("Grip, soft"));
    QCOMPARE(rig.host.log.count(QStringLiteral("ConfigRefresh")), 1);
    // The refresh has to come once and last, when the configuration and the slider axes already
    // have their new values.
    QCOMPARE(rig.host.log.last(), QStringLiteral("ConfigRefresh"));
    // Axis ends are the limits counted from the centre: 128 + 90 = 218 and 128 - 45 = 83. Channel
    // 0 was not edited and keeps 1 to 255.
    QCOMPARE(rig.host.axisMaximum[1], 218);
    QCOMPARE(rig.host.axisMinimum[1], 83);
    QCOMPARE(rig.host.axisMaximum[0], 255);
    QCOMPARE(rig.host.axisMinimum[0], 1);
}

void TestConfigDialogLogic::storedChannelCountKeptInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("40") << "40" << 12;
    QTest::newRow("-5") << "-5" << 0;
    QTest::newRow("3") << "3" << 3;
}

void TestConfigDialogLogic::storedChannelCountKeptInRange()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    Rig rig;
    rig.logic.load();
    rig.type(Box::ChannelNum, 0, typed);
    // The text is stored without Enter or a focus loss before it, so storing has to apply the
    // range 0 to 12 by itself. An entry of 40 is stored as 12.
    rig.logic.CommandUpdate();
    QCOMPARE(int(rig.d.config.ChannelCount), stored);
}

void TestConfigDialogLogic::slidersNarrowed()
{
    Rig rig;
    rig.logic.load();
    // Three cases: channel 3 lies above its new maximum, channel 4 below its new minimum, and
    // channel 5 stays inside both. The values are set after load(), directly in the fake, so they
    // leave no log entry.
    rig.host.value[3] = 250;
    rig.host.value[4] = 10;
    rig.host.value[5] = 140;
    rig.type(Box::ConstrainsUp, 3, QStringLiteral("100"));
    rig.type(Box::ConstrainsDown, 4, QStringLiteral("-100"));
    rig.type(Box::ConstrainsUp, 5, QStringLiteral("20"));
    rig.type(Box::ConstrainsDown, 5, QStringLiteral("-20"));
    rig.host.log.clear();
    rig.logic.OKButton();

    const QStringList log = rig.host.log;
    auto at = [&](const char *entry) { return log.indexOf(QString::fromLatin1(entry)); };
    // The search gives -1 for a missing entry, which would pass the order check below, so presence
    // is checked first. The value moves to 128 + 100 = 228 before the maximum drops there, so the
    // slider is never outside its axis.
    QVERIFY(at("value 3 228") >= 0);
    QVERIFY(at("value 3 228") < at("axis maximum 3 228"));
    QVERIFY(at("value 4 28") >= 0);
    QVERIFY(at("value 4 28") < at("axis minimum 4 28"));
    QCOMPARE(log.filter(QStringLiteral("value 5")), QStringList()); // 140 fits 108..148
    // Only channels 3 and 4 needed a move. The trailing space and the wording of the axis entries
    // keep those out of the count.
    QCOMPARE(log.filter(QStringLiteral("value ")).size(), 2);
    QCOMPARE(rig.host.axisMaximum[5], 148);
    QCOMPARE(rig.host.axisMinimum[5], 108);
    // All twelve channels get their axes, shown or not.
    QCOMPARE(log.filter(QStringLiteral("axis maximum")).size(), kChannels);
    QCOMPARE(log.filter(QStringLiteral("axis minimum")).size(), kChannels);
}

void TestConfigDialogLogic::minimumAboveMaximumStoredAsEntered()
{
    Rig rig;
    rig.logic.load();
    rig.type(Box::ConstrainsUp, 0, QStringLiteral("-10"));
    rig.type(Box::ConstrainsDown, 0, QStringLiteral("20"));
    rig.logic.OKButton();
    // Each limit is checked against its own range only. Crossed limits are neither swapped nor
    // refused, and the axis ends cross too: 128 - 10 = 118 and 128 + 20 = 148.
    QCOMPARE(rig.d.config.ConstraintMax[0], std::int16_t(-10));
    QCOMPARE(rig.d.config.ConstraintMin[0], std::int16_t(20));
    QCOMPARE(rig.host.axisMaximum[0], 118);
    QCOMPARE(rig.host.axisMinimum[0], 148);
}

void TestConfigDialogLogic::updateThenCancelKeepsUpdate()
{
    Rig rig;
    rig.logic.load();
    rig.type(Box::Channels, 0, QStringLiteral("Base"));
    rig.logic.CommandUpdate();
    QCOMPARE(rig.d.config.ChannelLabel[0], QStringLiteral("Base"));
    QVERIFY(!rig.host.editingEnabled); // still open
    // Taken after the update and before the second edits, so the later comparison shows both that
    // the update stays and that the new texts are dropped.
    const Config updated(rig.d);
    rig.type(Box::Channels, 0, QStringLiteral("Other"));
    rig.type(Box::ConstrainsUp, 0, QStringLiteral("3"));
    rig.logic.unload(); // Cancel
    QVERIFY(Config(rig.d) == updated);
    QVERIFY(rig.host.editingEnabled);
}

void TestConfigDialogLogic::resetsChangeOnlyTheBoxes()
{
    Rig rig;
    rig.d.config.ConstraintMax[2] = 40;
    rig.d.config.ConstraintMin[2] = -30;
    rig.d.config.ChannelLabel[2] = QStringLiteral("Neck");
    const Config before(rig.d);
    rig.logic.load();
    // The entry from load() is removed so that an empty log proves the resets do not reach the
    // main window.
    rig.host.log.clear();
    rig.logic.CommandResetConfig();
    rig.logic.CommandResetLabel();
    QCOMPARE(rig.text(Box::ConstrainsUp, 2), QStringLiteral("127"));
    QCOMPARE(rig.text(Box::ConstrainsUp, 14), kDegrees635);
    QCOMPARE(rig.text(Box::ConstrainsDown, 2), QStringLiteral("-127"));
    QCOMPARE(rig.text(Box::ConstrainsDown, 14), QStringLiteral("-63.5 \u00B0"));
    QCOMPARE(rig.text(Box::Channels, 2), QStringLiteral("Ch2"));
    // The box already shows "Ch2", but the caption still follows the stored label until the dialog
    // is stored.
    QCOMPARE(rig.view.captions[2], QStringLiteral("Neck"));
    QVERIFY(rig.host.log.isEmpty());
    rig.logic.unload(); // Cancel
    QVERIFY(Config(rig.d) == before);
}

void TestConfigDialogLogic::degreesUseTheUsersDecimalSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString half = ConfigDialogLogic::degreeText(QStringLiteral("-127"));
    // 32766 / 2 = 16383 must appear without a thousands separator, which German number formatting
    // could otherwise add.
    const QString whole = ConfigDialogLogic::degreeText(QStringLiteral("32766"));
    // The locale is put back before the comparisons, because a failed QCOMPARE returns at once and
    // would leave the German setting to later tests.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(half, QStringLiteral("-63,5 \u00B0"));
    QCOMPARE(whole, QStringLiteral("16383 \u00B0"));
    // The same input now gives a point, so the separator is looked up at each call and not kept
    // from the first one.
    QCOMPARE(ConfigDialogLogic::degreeText(QStringLiteral("-127")), QStringLiteral("-63.5 \u00B0"));
}

// The logic runs against plain fakes and needs no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestConfigDialogLogic)
#include "tst_configdialoglogic.moc"
