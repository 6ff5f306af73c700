#pragma once

// Seams for tests: message boxes are recorded instead of shown, and the file
// dialog answers with a path (or a cancel) chosen by the test.

#include "seams/FileDialog.h"
#include "seams/Messenger.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <QPair>
#include <QString>

namespace seq::test {

class RecordingMessenger : public Messenger {
public:
    struct Message {
        QString title;
        QString text;
        bool warning = false; // shown with the warning icon; not compared
        bool operator==(const Message &other) const
        {
            return title == other.title && text == other.text;
        }
    };

    void inform(const QString &title, const QString &text) override;
    void warn(const QString &title, const QString &text) override;

    QList<Message> messages;
    // Runs while a message is "shown", before inform returns, as a modal box
    // would let the user act before closing it.
    std::function<void(const Message &)> onMessage;

    QStringList texts() const;
    void clear() { messages.clear(); }

    // Questions are recorded too, and answered with `answer`; a Yes/No
    // question that `answer` is not a button of is answered `yesNoAnswer`;
    // any other with its escape answer.
    struct Question {
        QString title;
        QString text;
        QList<Answer> buttons;
    };
    Answer ask(const QString &title, const QString &text, const QList<Answer> &buttons,
               Answer escape) override;
    QList<Question> questions;
    Answer answer = Answer::Discard;  // the program goes on as it did before the question
    Answer yesNoAnswer = Answer::Yes; // so does a save over an existing file
    // Runs while a question is "shown", before ask returns.
    std::function<void(const Question &)> onQuestion;
};

// How QCOMPARE shows a message that differs: "title: text".
char *toString(const RecordingMessenger::Message &m);

class FakeFileDialog : public FileDialog {
public:
    bool showSave() override { return answer(true); }
    bool showOpen() override { return answer(false); }

    // The next answer: a path to choose, or an empty string to cancel.
    QString nextPath;
    // Settings as they were each time the dialog was shown.
    QList<FileDialogSettings> shown;
    QList<bool> shownAsSave;

private:
    bool answer(bool save);
};

} // namespace seq::test
