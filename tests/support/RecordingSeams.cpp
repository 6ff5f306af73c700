/*
 * Stands in for message boxes and the file dialog, so that tests run without a user. Each call is
 * recorded first and then answered from values the test has set. The callbacks run in between, so
 * they can still change the answer to the question being shown.
 */
#include "support/RecordingSeams.h"

#include <QStringList>
#include <QTest>

namespace seq::test {

// QTest frees the returned string with delete[], so it must be a fresh allocation.
char *toString(const RecordingMessenger::Message &m)
{
    return QTest::toString(QStringLiteral("%1: %2").arg(m.title, m.text));
}

void RecordingMessenger::inform(const QString &title, const QString &text)
{
    messages.append({title, text});
    if (onMessage)
        onMessage(messages.constLast());
}

void RecordingMessenger::warn(const QString &title, const QString &text)
{
    messages.append({title, text, true});
    if (onMessage)
        onMessage(messages.constLast());
}

Answer RecordingMessenger::ask(const QString &title, const QString &text,
                               const QList<Answer> &buttons, Answer escape)
{
    questions.append({title, text, buttons});
    if (onQuestion)
        onQuestion(questions.constLast());
    if (buttons.contains(answer))
        return answer;
    if (buttons.contains(Answer::Yes) && buttons.contains(yesNoAnswer))
        return yesNoAnswer;
    return escape;
}

QStringList RecordingMessenger::texts() const
{
    QStringList result;
    for (const Message &m : messages)
        result << m.text;
    return result;
}

bool FakeFileDialog::answer(bool save)
{
    // Copied before the path is written, so the record keeps what the dialog was opened with.
    shown.append(settings());
    shownAsSave.append(save);
    if (nextPath.isEmpty())
        return false;
    settings().fileName = nextPath;
    return true;
}

} // namespace seq::test
