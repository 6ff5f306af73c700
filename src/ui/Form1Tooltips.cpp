// What the terse captions of the main window do, as tooltips. The port
// entries' tooltips, which name their devices, are kept by the link
// (LinkPresenter.cpp).

#include "ui/Form1.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace seq {

// Works on controls, actions and shortcuts that already exist, so it has to run after they are
// made and their keys set. Within the method the order matters too: the menu tips are written
// first, then the loop over the menus adds each key to the tip it finds. A tip set after that loop
// would stay without its key, and a second call would add the key twice to an action whose tip is
// not set here. A QMenu shows no tips of its actions unless setToolTipsVisible() switches them on.
void Form1::setToolTips()
{
    // Menus.
    for (QMenu *menu : {ui_.MenuFile, ui_.MenuEdit, ui_.Conf, ui_.MenuAdvanced})
        menu->setToolTipsVisible(true);
    ui_.SaveBuffer->setToolTip(tr("Save the configuration and all 16 sequences to a .dat file"));
    ui_.LoadBuffer->setToolTip(tr("Load the configuration and all sequences from a .dat file"));
    ui_.Quit->setToolTip(tr("End the program; a connected board leaves PC control"));
    ui_.Configuration->setToolTip(
        tr("Channel names and limits, the number of channels and the sequence names"));
    ui_.SaveConfig->setToolTip(tr("Save only the configuration to a .cfg file"));
    ui_.LoadConfig->setToolTip(tr("Load a configuration from a .cfg file"));
    ui_.FreshProg->setToolTip(
        tr("Show or hide the flash buttons: program, read back and erase the board's flash"));
    // The quoted caption is plain text, not read from the button, so a change of the one has to be
    // carried over to the other.
    ui_.VerifyAfterProgramming->setToolTip(
        tr("After \"Program  Seq.\", read the flash back and compare it with what was sent"));
    ui_.SequenceEmulator->setToolTip(tr("Play and stop the sequences stored in the board's flash"));
    ui_.Serial->setToolTip(tr("Show or hide the serial debug box and the size of the flash image"));
    ui_.Resetting->setToolTip(tr("Reset the board: it stops playing and leaves PC control"));
    // A menu item with a key names it: "... (Ctrl+S)".
    for (QMenu *menu : {ui_.MenuFile, ui_.Conf, ui_.MenuAdvanced}) {
        // Only the direct entries of each menu are visited; those of a submenu keep their tips as
        // they are. Separators drop out because they have no shortcut. The Edit menu is not in
        // this loop: its "Record", for one, already ends its own tip in "(R)" and would name the
        // key twice.
        for (QAction *action : menu->actions()) {
            // An action without a tip of its own returns its caption from toolTip(), so "Open"
            // with Ctrl+O would read "Open (Ctrl+O)". Both texts go in with one arg() call, so a
            // "%2" inside a tip is not taken for a place to fill. shortcut() is the first key
            // only; further ones are not named.
            if (!action->shortcut().isEmpty())
                action->setToolTip(QStringLiteral("%1 (%2)").arg(
                    action->toolTip(), action->shortcut().toString(QKeySequence::NativeText)));
        }
    }

    // Channel panel.
    const auto key = [](QKeyCombination combination) {
        // NativeText spells the key as the platform does, with symbols on macOS instead of
        // "Ctrl+".
        return QKeySequence(combination).toString(QKeySequence::NativeText);
    };
    // This key and the next button's are only described here, nothing binds them; if the step
    // list's keys change, these two tips have to follow.
    ui_.CommandLessSeq->setToolTip(
        tr("Previous sequence (this one keeps its steps); %1 in the step list")
            .arg(key(Qt::CTRL | Qt::Key_PageUp)));
    ui_.CommandMoreSeq->setToolTip(
        tr("Next sequence (this one keeps its steps); %1 in the step list")
            .arg(key(Qt::CTRL | Qt::Key_PageDown)));
    // Covers all kChannels, not just the configured number of channels, so the tips hold when that
    // number changes. Channels are numbered from 0, as in the ranges that other tips give.
    for (int c = 0; c < kChannels; ++c) {
        ui_.CWSlide1[c]->setToolTip(
            tr("Position of channel %1; a connected board's servo follows it").arg(c));
        // The same position is offered in two units: an offset of 30 in this box is 15 degrees
        // from the centre in the angle box.
        ui_.channelBoxes[c]->setToolTip(
            tr("Offset of channel %1 from the centre, in half degrees; Enter takes it").arg(c));
        ui_.angleBox(c)->setToolTip(tr("Angle of channel %1 in degrees").arg(c));
    }
    ui_.CommandUpdate->setToolTip(tr("Centre every channel (0\u00B0) and send it to the board"));
    // In 20 ms units a step of 500 ms is 25 units.
    ui_.CWNumEditTimeStep->setToolTip(
        tr("How long a new step is held, in ms (the board counts in 20 ms units)"));

    // Buffer editing.
    ui_.CommandAdd->setToolTip(tr("Add a step with the sliders' angles and the duration after the "
                                  "selected step"));
    ui_.CommandRem->setToolTip(tr("Remove the selected step"));
    ui_.CommandReplace->setToolTip(
        tr("Replace the selected step with the sliders' angles and the duration"));
    ui_.CommandClear->setToolTip(tr("Empty the step list of this sequence"));
    ui_.CommandCopy->setToolTip(
        tr("Copy the steps of this sequence into the sequence numbered in the box beside"));
    // The range is written out in the text, as are the "16 sequences" and the "0 to 11" of the
    // channel box in other tips. None of them follows a constant, so a change of either count
    // means editing these texts by hand.
    ui_.TextCopySequence->setToolTip(tr("The sequence (0 to 15) that \"Copy in\" writes to"));
    ui_.CommandClearAll->setToolTip(tr("Empty every sequence, without asking"));
    ui_.CommandInterpolate->setToolTip(
        tr("Insert steps that move evenly from one step to another"));
    ui_.CommandInvert->setToolTip(tr("Reverse the order of the steps of this sequence"));
    ui_.previousStepButton->setToolTip(
        tr("Previous step: select it and send it to the board (the first goes to the last)"));
    ui_.nextStepButton->setToolTip(
        tr("Next step: select it and send it to the board (the last goes to the first)"));

    // PC sequence emulator.
    ui_.CWButtonEmuPC->setToolTip(tr("Play this sequence from the PC: each step is sent to the "
                                     "board and held for its time; stops at breaks"));
    ui_.CommandContinue->setToolTip(tr("Go on after a break"));
    ui_.CommandRepeat->setToolTip(tr("Go back to the previous break and play on from there"));
    ui_.CommandBrk->setToolTip(tr("Set or clear a break at the selected step"));
    ui_.CommandResBrk->setToolTip(tr("Clear every break of the sequence"));

    // Multi-step modification.
    ui_.TextChannelToUpdate->setToolTip(tr("The channel (0 to 11) to change in every step"));
    // Half degrees here, degrees in the box after it: 10 here is the same offset as 5 there.
    ui_.TextAddAngle->setToolTip(tr("The offset to add, in half degrees"));
    ui_.TextAddAngleDegree->setToolTip(tr("The offset to add, in degrees"));
    ui_.CommandUpdateAdd->setToolTip(
        tr("Add the offset to the channel in every step of this sequence"));

    // Flash programming.
    ui_.CommandFlash->setToolTip(tr("Erase the board's flash and write all 16 sequences into it"));
    ui_.CommandRead->setToolTip(
        tr("Read all sequences back from the board's flash, replacing those here"));
    ui_.abortButton->setToolTip(tr("Stop the erase, programming or read that is running"));
    ui_.CommandErase->setToolTip(tr("Erase the board's flash: every stored sequence"));
    ui_.ProgressBarFlash->setToolTip(tr("Bytes of the flash image sent or received"));

    // Serial debug and flash information.
    ui_.Echo->setToolTip(
        tr("The link's last report (\"Error!\", \"Overflow!\", an unexpected byte, "
           "a byte count); click to clear it and discard waiting bytes"));
    ui_.CommandInBuff->setToolTip(tr("Show how many received bytes wait to be read"));
    // The adjacent literals are joined before tr() sees them, so a translation is looked up by the
    // whole sentence; rewording one piece changes the key for all of it. The byte limit is plain
    // text as well.
    ui_.LabelByte->setToolTip(tr("Size of the flash image of all sequences (the board holds "
                                 "24064 bytes)"));
    ui_.LabelOffset->setToolTip(tr("Where this sequence starts in the flash image"));

    // Outside the panels.
    ui_.CWButtonMainOnOff->setToolTip(
        tr("Put the board under the PC's control (on) or give it back (off)"));
    ui_.CheckShift->setToolTip(tr("While ticked, drag a step in the list to move it"));
    ui_.ListSequence->setToolTip(
        tr("The steps of this sequence, numbered at the left; double-click one or press Enter "
           "to show it and send it to the board. Shift+click or Shift+arrows select several "
           "for Cut, Copy, Delete, Duplicate and Move Up / Move Down (right-click for the "
           "menu)"));
}

} // namespace seq
