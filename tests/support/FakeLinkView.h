#pragma once

// A LinkView for tests: Echo and the progress bar are plain values, messages
// are recorded, and tests can act when the progress bar moves.

#include "data/SequenceData.h"
#include "link/LinkTexts.h"
#include "link/LinkView.h"
#include "support/RecordingSeams.h"

#include <QList>

#include <functional>

namespace seq::test {

class FakeLinkView : public LinkView {
public:
    void showEcho(const EchoReport &report) override
    {
        echoReports << report;
        setEchoText(linktext::echoText(report));
    }
    void clearEcho() override { setEchoText(QString()); }
    void setEchoText(const QString &text)
    {
        echo = text;
        echoHistory << text;
    }
    void setProgressValue(int value) override
    {
        progressValue = value;
        if (onProgress)
            onProgress(value);
    }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void report(const LinkReport &report) override
    {
        reports << report;
        messenger.inform(programTitle(), linktext::message(report));
    }

    QString echo;
    QStringList echoHistory;
    QList<EchoReport> echoReports;
    QList<LinkReport> reports;
    int progressValue = 0;
    int progressMaximum = 1;
    RecordingMessenger messenger;
    std::function<void(int)> onProgress;
};

} // namespace seq::test
