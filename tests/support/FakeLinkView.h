#pragma once

// A LinkView for tests: Echo and the progress bar are plain values, messages
// are recorded, and tests can act when the progress bar moves.

#include "link/LinkView.h"
#include "support/RecordingSeams.h"

#include <QList>

#include <functional>

namespace seq::test {

class FakeLinkView : public LinkView {
public:
    QString echoText() const override { return echo; }
    void setEchoText(const QString &text) override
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
    void inform(const QString &title, const QString &text) override
    {
        messenger.inform(title, text);
    }

    QString echo;
    QStringList echoHistory;
    int progressValue = 0;
    int progressMaximum = 1;
    RecordingMessenger messenger;
    std::function<void(int)> onProgress;
};

} // namespace seq::test
