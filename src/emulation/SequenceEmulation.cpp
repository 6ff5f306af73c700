/*
 * Passes the dialog's actions on to the board as single command bytes. Load() borrows the dialog
 * until Unload(), which sends the stop command and enables the main window again; a start needs an
 * open port, and dialog_ and highlighted_ are the only state kept between calls.
 */
#include "emulation/SequenceEmulation.h"

#include "emulation/SequenceEmulationViews.h"
#include "emulation/StepTimer.h"
#include "link/BoardCommands.h"
#include "link/Commands.h"

#include <QCoreApplication>

namespace seq {

const QString &sequencesChangedAlert()
{
    static const QString text = QCoreApplication::translate(
        "SequenceEmulation", "Alert: sequences changed form the last Flash programmation!");
    return text;
}

SequenceEmulation::SequenceEmulation(const SequenceStore &store, const Configuration &config,
                                     BoardCommands &board, StepTimer &timer,
                                     SequenceEmulationWindow &window)
    : store_(store)
    , config_(config)
    , board_(board)
    , timer_(timer)
    , window_(window)
{
}

void SequenceEmulation::SequenceEmulator()
{
    // Either toggle being on ends both kinds of PC control before the dialog is shown.
    if (window_.pcControlToggle() || window_.emulatorToggle()) {
        window_.setPcControlToggle(false);
        window_.setEmulatorToggle(false);
        timer_.setEnabled(false);
        board_.CommandStop();
    }
    if (store_.SequencesChanged)
        window_.inform(QCoreApplication::applicationName(), sequencesChangedAlert());
    window_.showSequenceDialog();
}

void SequenceEmulation::Load(SequenceEmulationDialog &dialog)
{
    dialog_ = &dialog;
    highlighted_ = -1;
    window_.setEditingEnabled(false);
    for (int i = 0; i < kSequences; ++i)
        dialog.setSequenceName(i, config_.SequenceName[i]);
}

void SequenceEmulation::clearHighlight()
{
    highlighted_ = -1;
    if (!dialog_)
        return;
    for (int i = 0; i < kSequences; ++i)
        dialog_->setHighlighted(i, false);
}

void SequenceEmulation::CommandSequenceEmulation(int sequence)
{
    if (sequence < 0 || sequence >= kSequences)
        return;
    // A refusal returns before the highlight is touched, so the old one stays.
    if (!board_.requirePort())
        return;
    // Must come before the assignment, since it resets highlighted_ to -1.
    clearHighlight();
    highlighted_ = sequence;
    if (dialog_)
        dialog_->setHighlighted(sequence, true);
    // The command byte goes first, then the index, which the range check above has limited.
    board_.sendByte(CmdPlaySequence);
    board_.sendByte(std::uint8_t(sequence));
}

void SequenceEmulation::CommandStopEmulation()
{
    clearHighlight();
    board_.sendByte(CmdStopSequence);
}

void SequenceEmulation::Unload()
{
    if (!dialog_)
        return;
    // Runs while dialog_ is still set, because clearing the highlight goes through it. A second
    // Unload() returns above and sends nothing.
    CommandStopEmulation();
    dialog_ = nullptr;
    window_.setEditingEnabled(true);
}

} // namespace seq
