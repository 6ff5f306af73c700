#pragma once

// A stand-in for the main window as the file commands see it; every call is
// logged.

#include "data/Declaration.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "files/FilesView.h"
#include "seams/Messenger.h"

#include <QStringList>

namespace seq::test {

class FakeFilesView : public FilesView {
public:
    FakeFilesView(Messenger &messenger, QStringList &log)
        : messenger_(messenger)
        , log_(log)
    {
    }

    void ConfigRefresh() override { log_ << QStringLiteral("ConfigRefresh"); }

    void showClearAll() override
    {
        log_ << QStringLiteral("clearAll");
        sequenceCaption = sequenceLabelText(0);
        stepCaption = stepLabelCleared();
    }

    void setSequenceCaption(const QString &caption) override
    {
        log_ << QStringLiteral("LabelSeq ") + caption;
        sequenceCaption = caption;
    }

    // As the window does: the caption, then the warning.
    void showOffsetReport(const OffsetReport &report) override
    {
        log_ << QStringLiteral("LabelByte ") + report.byteCaption;
        byteCaption = report.byteCaption;
        if (report.tooLarge)
            messenger_.inform(QStringLiteral("Program"), outOfMemoryMessage());
    }

    QString sequenceCaption;
    QString stepCaption;
    QString byteCaption;

private:
    Messenger &messenger_;
    QStringList &log_;
};

} // namespace seq::test
