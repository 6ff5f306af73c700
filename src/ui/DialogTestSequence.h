#pragma once

// The dialog "Sequence Emulation": one button per sequence stored in the
// board's flash, which starts it on the board, the sequence names beside
// them, and "STOP". The main window stays disabled while it is open. Every
// event goes to SequenceEmulation (src/emulation).

#include "data/Declaration.h"
#include "emulation/SequenceEmulationViews.h"

#include <QColor>
#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace seq {

class SequenceEmulation;

class DialogTestSequence : public QDialog, public SequenceEmulationDialog {
    Q_OBJECT
public:
    // Creating the dialog loads it: the controller disables the main window
    // and fills the name boxes.
    DialogTestSequence(SequenceEmulation &controller, QWidget *parent);

    QPushButton *CommandStopEmulation;
    std::array<QPushButton *, kSequences> CommandSequenceEmulation{};
    std::array<QLineEdit *, kSequences> TextSeqName{};

    void setSequenceName(int sequence, const QString &name) override;
    void setHighlighted(int sequence, bool highlighted) override;

    // "Sequence n° 0", "Sequence  n° 1" .. "Sequence  n° 9", "Sequence n° 10",
    // "Sequence  n° 11" .. "Sequence  n° 15".
    static QString sequenceCaption(int sequence);
    static QColor stopColour() { return QColor(255, 128, 128); }
    static QColor highlightColour() { return QColor(255, 245, 245); }

public Q_SLOTS:
    // Every way of closing the dialog (close box, Escape) ends here and
    // unloads it.
    void done(int result) override;

private:
    SequenceEmulation &controller_;
    bool unloaded_ = false;
};

} // namespace seq
