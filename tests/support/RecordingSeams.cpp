#include "support/RecordingSeams.h"

#include <QStringList>

namespace seq::test {

void RecordingMessenger::inform(const QString &title, const QString &text)
{
    messages.append({title, text});
    if (onMessage)
        onMessage(messages.constLast());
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
    shown.append(settings());
    shownAsSave.append(save);
    if (nextPath.isEmpty())
        return false;
    settings().fileName = nextPath;
    return true;
}

} // namespace seq::test
