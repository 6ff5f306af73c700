#pragma once

// What the file commands need of the main window.

#include <QString>

namespace seq {

struct OffsetReport;

class FilesView {
public:
    virtual ~FilesView() = default;

    // Shows the channel labels, the number of channels and the current
    // sequence's name.
    virtual void ConfigRefresh() = 0;

    // Shows what "Clear All" leaves: the caption of sequence 0 and "Step N° ...".
    virtual void showClearAll() = 0;

    // Caption of LabelSeq.
    virtual void setSequenceCaption(const QString &caption) = 0;

    // Shows what OffsetCalc computed: the byte count, and the size warning
    // when the image is too large for the board.
    virtual void showOffsetReport(const OffsetReport &report) = 0;
};

} // namespace seq
