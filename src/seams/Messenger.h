#pragma once

// How the program tells the user something modally: a message box. The
// window installs the real one; tests install a recording fake so that
// nothing ever waits on a modal window, and the command line prints.

#include <QList>
#include <QString>

namespace seq {

// The buttons of a question, and the answer.
enum class Answer { Save, Discard, Cancel, Restore, Yes, No, Overwrite };

// A message box with the information icon (the warning icon for a failure)
// and one OK button, or a question.
class Messenger {
public:
    virtual ~Messenger() = default;
    virtual void inform(const QString &title, const QString &text) = 0;
    // The same box with the warning icon, for what went wrong. A messenger
    // without icons tells it as any other message.
    virtual void warn(const QString &title, const QString &text) { inform(title, text); }

    // A question with the buttons given, in that order. `escape` is the
    // answer when the user closes the box without picking a button; a
    // messenger that cannot ask (nobody to answer) gives it too.
    virtual Answer ask(const QString &title, const QString &text, const QList<Answer> &buttons,
                       Answer escape)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
        Q_UNUSED(buttons);
        return escape;
    }
};

} // namespace seq
