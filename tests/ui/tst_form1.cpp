/*
 * Checks the main window Form1 on its own, with no port opened: its state after start-up, the
 * object names, captions and shortcuts of its controls and menus, and when its sliders and toggles
 * raise events. A test that needs a window builds a Declaration and a Form1 over it, so no state
 * passes from one test or data row to the next. Tests of displayed data write to the Declaration
 * first and then call ConfigRefresh(), or hand the window an offset report, before reading the
 * controls. Controls are reached through test::ui() or looked up by object name.
 */
#include "support/RecordingSeams.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace seq;

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after. In each test the Declaration is declared before the Form1, so it is
// destroyed after the window that works on it; keep that order.
class TestForm1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithAnEmptyStoreAndCentredChannels()
    {
        Declaration d;
        Form1 w(d);
        // windowTitle() returns the raw text, in which [*] is Qt's placeholder for the modified
        // mark; it is not replaced here even though the window is unmodified.
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled[*] - Servo Sequencer 1.0.0"));
        QVERIFY(!w.isWindowModified());
        QCOMPARE(test::ui(w).LabelSeq->text(), QStringLiteral("Sequence N° 0"));
        QCOMPARE(test::ui(w).LabelStep->text(), QStringLiteral("Step N° ..."));
        QCOMPARE(test::ui(w).LabelByte->text(), QStringLiteral("0 bytes"));
        QCOMPARE(test::ui(w).CommandOffset->text(), QStringLiteral("OffSet Seq. 0"));
        QCOMPARE(test::ui(w).ListSequence->model()->rowCount(), 0);
        for (int c = 0; c < kChannels; ++c) {
            // Sliders hold raw positions from 1 to 255 with 128 as the centre, while the box below
            // shows the distance from that centre. Hence 128 reads as 0 here, and a slider at 60
            // would read as -68.
            QCOMPARE(test::ui(w).CWSlide1[c]->value(), 128);
            QCOMPARE(test::ui(w).CWSlide1[c]->axisMinimum(), 1);
            QCOMPARE(test::ui(w).CWSlide1[c]->axisMaximum(), 255);
            QCOMPARE(test::ui(w).CWSlide1[c]->caption(), QStringLiteral("Ch%1").arg(c));
            QCOMPARE(test::ui(w).channelBoxes[c]->text(), QStringLiteral("0"));
            // channelBoxes holds two runs of twelve: index c is the offset of channel c and c + 12
            // its angle, so channel 3 uses boxes 3 and 15. The angle boxes are for display only.
            QCOMPARE(test::ui(w).channelBoxes[c + 12]->text(), QStringLiteral("0 °"));
            QVERIFY(test::ui(w).channelBoxes[c + 12]->isReadOnly());
            QCOMPARE(test::ui(w).LabelChannels[c]->text(), QStringLiteral("Ch%1").arg(c));
        }
        // isHidden() is used because the window itself is never shown in this test: isVisible()
        // would be false for every control and prove nothing.
        QVERIFY(test::ui(w).FrameFlash->isHidden());
        QVERIFY(test::ui(w).FrameSer->isHidden());
        QVERIFY(test::ui(w).FrameInfo->isHidden());
        QVERIFY(test::ui(w).ProgressBarFlash->isHidden());
        QVERIFY(!test::ui(w).abortButton->isEnabled());
        QVERIFY(test::ui(w).CommandStart->isHidden());
        QVERIFY(test::ui(w).CommandStop->isHidden());
        QVERIFY(!test::ui(w).CWButtonMainOnOff->value());
        QVERIFY(!test::ui(w).CWButtonEmuPC->value());
        QCOMPARE(test::Form1Access::timer(w).interval(), 20);
        QVERIFY(!test::Form1Access::timer(w).enabled());
        QVERIFY(!test::ui(w).CheckShift->isChecked());
        // The list has eight entries whatever ports are present, with none selected. The data
        // counts from 1 while the index counts from 0, so index 7 carries 8.
        QCOMPARE(test::ui(w).ComboPort->count(), 8);
        QCOMPARE(test::ui(w).ComboPort->currentIndex(), -1);
        QCOMPARE(test::ui(w).ComboPort->itemText(7), QStringLiteral("Comm8"));
        QCOMPARE(test::ui(w).ComboPort->itemData(7).toInt(), 8);
        // A new store counts as changed although the window is not marked as modified: the two
        // flags are separate, and the emulation menu's alert depends on this one.
        QVERIFY(d.store.SequencesChanged);
        // QCOMPARE wants both sides of the same type, hence the cast.
        QCOMPARE(d.config.ChannelCount, std::int16_t(12));
    }

    // Each row pairs an object name with its exact caption. Unusual spellings and double spaces
    // are part of what is compared, so a caption changed in the window has to be changed here as
    // well.
    void everyNamedControlExists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const QList<QPair<const char *, const char *>> buttons = {
            {"CommandMoreSeq", "+"},
            {"CommandLessSeq", "-"},
            {"CommandUpdate", "Reset"},
            {"CommandAdd", "Add"},
            {"CommandRem", "Remove"},
            {"CommandReplace", "Replace"},
            {"CommandClear", "Clear Sequence"},
            {"CommandCopy", "Copy in"},
            {"CommandClearAll", "Clear All"},
            {"CommandInterpolate", "Interpolate"},
            {"CommandInvert", "Invert"},
            {"CommandDwn", "<---"},
            {"CommandUp", "--->"},
            {"CWButtonEmuPC", "PC Emu"},
            {"CommandContinue", "Continue"},
            {"CommandRepeat", "Repeat"},
            {"CommandBrk", "Set/Reset Break"},
            {"CommandResBrk", "Reset  All Break"},
            {"CommandUpdateAdd", "Update"},
            {"CommandFlash", "Program  Seq."},
            {"CommandRead", "Read Seq."},
            {"Command1", "Abort"},
            {"CommandErase", "Erease"},
            {"CommandInBuff", "InBuff"},
            {"CWButtonMainOnOff", "PC Control Enable"},
            {"CommandStart", "ON"},
            {"CommandStop", "OFF"}};
        for (const auto &[name, caption] : buttons)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
    }
    void everyNamedControlExists()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        Declaration d;
        Form1 w(d);
        // Looked up by the common base class, because the rows mix plain push buttons with
        // CWButton toggles. The check that follows ends the row before a missing button could be
        // dereferenced.
        auto *b = w.findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
    }

    void framesHaveTheirCaptions()
    {
        Declaration d;
        Form1 w(d);
        const QList<QPair<QString, QString>> frames = {
            {"FrameBuffEdit", "Buffer Editing"},
            {"FramePCEmu", "PC Sequence Emulator"},
            {"FrameAddChannel", "Multi Step Modification in Sequence"},
            {"FrameFlash", "Flash Program"},
            {"FrameSer", "Serial Comm Debug"},
            {"FrameInfo", "Flash Data Information"}};
        for (const auto &[name, caption] : frames) {
            auto *f = w.findChild<QGroupBox *>(name);
            QVERIFY2(f, qPrintable(name));
            QCOMPARE(f->title(), caption);
        }
        // These controls are of many types, so only their existence is checked, as plain widgets.
        // Numbered families are sampled at their ends: Text1_0 and Text1_23 for the 24 boxes, and
        // CWSlide1_11 and LabelChannels_11 for the last of the twelve channels.
        for (const char *name :
             {"Text1_0", "Text1_23", "CWSlide1_11", "LabelChannels_11", "TextCopySequence",
              "TextChannelToUpdate", "TextAddAngle", "TextAddAngleDegree", "Echo",
              "ProgressBarFlash", "CWNumEditTimeStep", "ListSequence", "ComboPort", "CheckShift",
              "LabelTime", "Label2", "LabelByte", "LabelOffset"})
            QVERIFY2(w.findChild<QWidget *>(QString::fromLatin1(name)), name);
    }

    // One row per menu action: object name, visible text, shortcut and whether it can be ticked.
    // Shortcuts are written in Qt's portable form, which toString() gives by default, so the
    // comparison does not depend on the platform's own key names.
    void menusHaveTheirCaptionsAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("NewWork") << "NewWork"
                                 << "New"
                                 << "Ctrl+N" << false;
        QTest::newRow("Save") << "Save"
                              << "Save"
                              << "Ctrl+S" << false;
        QTest::newRow("SaveBuffer") << "SaveBuffer"
                                    << "Save Buffer"
                                    << "Ctrl+Shift+S" << false;
        QTest::newRow("LoadBuffer") << "LoadBuffer"
                                    << "Load Buffer"
                                    << "Ctrl+O" << false;
        QTest::newRow("Quit") << "Quit"
                              << "Quit"
                              << "Ctrl+Q" << false;
        QTest::newRow("Configuration") << "Configuration"
                                       << "Configuration Window"
                                       << "Ctrl+D" << false;
        QTest::newRow("SaveConfig") << "SaveConfig"
                                    << "Save Configuration"
                                    << "" << false;
        QTest::newRow("LoadConfig") << "LoadConfig"
                                    << "Load Configuration"
                                    << "" << false;
        // With nothing to undo or redo, the two say only what they do.
        QTest::newRow("EditUndo") << "EditUndo"
                                  << "Undo"
                                  << "Ctrl+Z" << false;
        QTest::newRow("EditRedo") << "EditRedo"
                                  << "Redo"
                                  << "Ctrl+Shift+Z" << false;
        QTest::newRow("FreshProg") << "FreshProg"
                                   << "Flash Progr"
                                   << "Ctrl+F" << true;
        QTest::newRow("VerifyAfterProgramming") << "VerifyAfterProgramming"
                                                << "Verify After Programming"
                                                << "" << true;
        QTest::newRow("SequenceEmulator") << "SequenceEmulator"
                                          << "Sequences Emulator"
                                          << "Ctrl+E" << false;
        QTest::newRow("Serial") << "Serial"
                                << "Advanced Debug Informations"
                                << "" << true;
        QTest::newRow("Disconnect") << "Disconnect"
                                    << "Disconnect"
                                    << "" << false;
        QTest::newRow("Resetting") << "Resetting"
                                   << "Reset"
                                   << "" << false;
        QTest::newRow("ViewTimeline") << "ViewTimeline"
                                      << "Timeline"
                                      << "Ctrl+T" << false;
        QTest::newRow("HelpShortcuts") << "HelpShortcuts"
                                       << "Keyboard Shortcuts"
                                       << "Ctrl+/" << false;
        QTest::newRow("HelpUserGuide") << "HelpUserGuide"
                                       << "User Guide"
                                       << "F1" << false;
        QTest::newRow("HelpAbout") << "HelpAbout"
                                   << "About Servo Sequencer"
                                   << "" << false;
    }
    void menusHaveTheirCaptionsAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, checkable);
        Declaration d;
        Form1 w(d);
        auto *a = w.findChild<QAction *>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut().toString(), shortcut);
        QCOMPARE(a->isCheckable(), checkable);
        // Holds for the checkable actions too: each of them starts switched off.
        QVERIFY(!a->isChecked());
        QStringList menus;
        for (QAction *m : w.menuBar()->actions())
            menus << m->text();
        QCOMPARE(menus,
                 QStringList({"File", "Edit", "Configurations", "Advanced", "View", "Help"}));
    }

    // The parts of the window each add their items; the menus show them in
    // one order whichever part comes first.
    void menusListTheirItemsInOrder_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Edit") << "MenuEdit"
                              << QStringList{"Undo",
                                             "Redo",
                                             "-",
                                             "Cut",
                                             "Copy",
                                             "Paste",
                                             "Delete",
                                             "Duplicate",
                                             "Move Up",
                                             "Move Down",
                                             "-",
                                             "Record",
                                             "Simplify Steps..."};
        QTest::newRow("Configurations")
            << "Conf"
            << QStringList{"Configuration Window", "Save Configuration", "Load Configuration"};
        QTest::newRow("Advanced") << "MenuAdvanced"
                                  << QStringList{
                                         "Flash Progr",        "Verify After Programming",
                                         "Sequences Emulator", "Advanced Debug Informations",
                                         "Disconnect",         "Reset"};
        QTest::newRow("View") << "MenuView" << QStringList{"Timeline"};
        QTest::newRow("Help") << "MenuHelp"
                              << QStringList{"Keyboard Shortcuts", "User Guide", "-",
                                             "About Servo Sequencer"};
    }
    void menusListTheirItemsInOrder()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        Declaration d;
        Form1 w(d);
        const auto *shown = w.findChild<QMenu *>(menu);
        // The menu is found by object name, which differs from its title: Configurations is Conf.
        // Its actions are read without opening it, so they must be in place as soon as the window
        // is built.
        QVERIFY(shown);
        QStringList texts;
        // Separators are turned into a dash so that their position is compared along with the
        // items.
        for (const QAction *item : shown->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(texts, items);
    }

    // One count in the middle and both ends of the range: no channels, and all twelve.
    void configRefreshShowsTheConfiguredChannels_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("5") << 5;
        QTest::newRow("0") << 0;
        QTest::newRow("12") << 12;
    }
    void configRefreshShowsTheConfiguredChannels()
    {
        QFETCH(int, channels);
        Declaration d;
        Form1 w(d);
        // isVisible() is true only when the parents are visible as well, so the window must be
        // shown before the controls are checked.
        w.show();
        d.config.ChannelCount = std::int16_t(channels);
        d.config.ChannelLabel[2] = QStringLiteral("wrist");
        d.store.CurrentSequence = 3;
        d.config.SequenceName[3] = QStringLiteral("wave");
        w.ConfigRefresh();
        for (int c = 0; c < kChannels; ++c) {
            // With 5 channels, indices 0 to 4 are shown and 5 to 11 hidden, which for the boxes
            // means 0 to 4 and 12 to 16.
            const bool shown = c < channels;
            QCOMPARE(test::ui(w).CWSlide1[c]->isVisible(), shown);
            QCOMPARE(test::ui(w).channelBoxes[c]->isVisible(), shown);
            QCOMPARE(test::ui(w).channelBoxes[c + 12]->isVisible(), shown);
            // The labels stay visible whatever the count; only the slider and the two boxes follow
            // it.
            QVERIFY(test::ui(w).LabelChannels[c]->isVisible());
        }
        // Checked in the row with 0 channels too, so the texts must be updated even for a channel
        // whose slider is hidden.
        QCOMPARE(test::ui(w).LabelChannels[2]->text(), QStringLiteral("wrist"));
        QCOMPARE(test::ui(w).CWSlide1[2]->caption(), QStringLiteral("wrist"));
        QCOMPARE(test::ui(w).LabelSequenceName->text(), QStringLiteral("wave"));
        // Sequence 4 has no name, so the refresh must clear the label instead of leaving the name
        // of sequence 3 in it.
        d.store.CurrentSequence = 4;
        w.ConfigRefresh();
        QCOMPARE(test::ui(w).LabelSequenceName->text(), QString());
    }

    void offsetReportShowsBytesAndWarns()
    {
        Declaration d;
        Form1 w(d);
        test::RecordingMessenger messages;
        w.setMessenger(&messages);
        // Seven sequences of 256 steps make 1792 steps, and the expected 25088 bytes work out at
        // 14 bytes a step. That is 1024 over the limit of 24064, so one warning is due, while the
        // label still shows the full total.
        for (int i = 0; i < 7; ++i)
            d.store.StepCount[i] = 256;
        w.showOffsetReport(OffsetCalc(d.store));
        QCOMPARE(test::ui(w).LabelByte->text(), QStringLiteral("25088 bytes"));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].title, QStringLiteral("Program"));
        QCOMPARE(messages.messages[0].text,
                 QStringLiteral("Out of memory: too many steps. Max # of bytes is 24064!"));
    }

    // Setting a value from code raises the event even when nothing changes, and reports the value
    // after clamping: 128 gives 128, 300 gives 255 and, once the maximum is 200, 250 gives 200.
    // Moving a limit raises it only if the value has to move. Raising the minimum to 220, past the
    // maximum, takes the value to 220. Six calls thus give five events.
    void slidersRaiseTheirEventFromCodeEvenWithoutChange()
    {
        Declaration d;
        Form1 w(d);
        QList<QPair<int, int>> events;
        connect(test::ui(w).CWSlide1[9], &CWSlide::valueChanged, this, [&](int index, int value) {
            events.append({index, value});
        });
        test::ui(w).CWSlide1[9]->setValue(128);
        test::ui(w).CWSlide1[9]->setValue(300);
        test::ui(w).CWSlide1[9]->setAxisMaximum(200); // moves the value: raised too
        test::ui(w).CWSlide1[9]->setValue(250);
        test::ui(w).CWSlide1[9]->setAxisMinimum(10);  // leaves the value: nothing
        test::ui(w).CWSlide1[9]->setAxisMinimum(220); // above the maximum: collapses to it
        QCOMPARE(events,
                 (QList<QPair<int, int>>{{9, 128}, {9, 255}, {9, 200}, {9, 200}, {9, 220}}));
    }

    // Unlike the sliders, a toggle stays quiet when set to the value it already has, so the first
    // call adds nothing. setValueSilently(false) changes the state without an event, and the click
    // then switches it on again. Had the silent call left the state alone, the click would have
    // reported false, which is why two true events are expected.
    void togglesRaiseTheirEventOnlyOnChange()
    {
        // A toggle of its own: the window's toggles have handlers that refuse
        // to switch on without a port.
        CWButton toggle(QStringLiteral("PC Emu"));
        QList<bool> events;
        connect(&toggle, &CWButton::valueChanged, this, [&](bool v) { events << v; });
        toggle.setValue(false);
        toggle.setValue(true);
        toggle.setValueSilently(false);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(events, QList<bool>({true, true}));
        QVERIFY(toggle.value());
    }

    void accessibleNamesFollowTheIndexNotTheLabel()
    {
        Declaration d;
        Form1 w(d);
        d.config.ChannelLabel[3] = QStringLiteral("elbow");
        // The refresh puts the new label on channel 3, so the checks below show that the names
        // spoken by a screen reader ignore it. Box 15 is the angle of that same channel, 3 + 12.
        w.ConfigRefresh();
        QCOMPARE(test::ui(w).CWSlide1[3]->accessibleName(), QStringLiteral("Channel 3 position"));
        QCOMPARE(test::ui(w).channelBoxes[3]->accessibleName(), QStringLiteral("Channel 3 offset"));
        QCOMPARE(test::ui(w).channelBoxes[15]->accessibleName(), QStringLiteral("Channel 3 angle"));
        QCOMPARE(test::ui(w).CWNumEditTimeStep->accessibleName(), QStringLiteral("Step duration"));
        QCOMPARE(test::ui(w).ListSequence->accessibleName(), QStringLiteral("Step list"));
        QCOMPARE(test::ui(w).TextCopySequence->accessibleName(),
                 QStringLiteral("Copy target sequence"));
        QCOMPARE(test::ui(w).ComboPort->accessibleName(), QStringLiteral("Serial port"));
    }

    void rendersToPng()
    {
        Declaration d;
        Form1 w(d);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The central area has a fixed expected size, measured only after the window is exposed so
        // that its layout has been applied.
        QCOMPARE(w.centralWidget()->size(), QSize(848, 692));
        // The picture goes to the build directory for looking at; it is not compared with a
        // reference, so only a failed save fails this step.
        const QString path = QStringLiteral(SERVO_TEST_BUILD_DIR) + QStringLiteral("/form1.png");
        QVERIFY(w.grab().save(path));
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
