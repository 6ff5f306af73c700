#pragma once

// The captions of the main window that tell where the work stands: over the
// channel panel the sequence ("Sequence N° 3"), its name and the step shown in
// the sliders ("Step N° 5"), and in the flash information panel the image's
// byte count and the sequence's offset in it ("OffSet Seq. 3").
//
// They are the one place these labels are written. What they show is what
// the last command told them, not a view of the work: the step caption names
// the step last shown in the sliders (not the selection), and a load or a
// read-back leaves the offset captions of the sequence shown before. So the
// edit history keeps them with each state (captions()) and puts them back
// with it (showCaptions()).

#include <QStringList>

namespace seq {

struct Form1Controls;

class CaptionPresenter {
public:
    explicit CaptionPresenter(Form1Controls &controls);

    void showSequence(const QString &caption);      // LabelSeq
    void showSequenceName(const QString &caption);  // LabelSequenceName
    void showStep(const QString &caption);          // LabelStep
    void showBytes(const QString &caption);         // LabelByte
    void showOffsetCaption(const QString &caption); // CommandOffset
    void showOffset(const QString &caption);        // LabelOffset
    // "Sequence 0" and no step, as after "Clear All".
    void showClearAll();

    // All six, in the order above.
    QStringList captions() const;
    void showCaptions(const QStringList &captions);

private:
    Form1Controls &ui_;
};

} // namespace seq
