#pragma once

// The main window over the work the editing tests start from: sequence 0 with
// six steps (row 1 selected) and sequence 3 with two, its messages and file
// dialogs going to recording seams, a temporary folder for the files a test
// writes. Also the steps of a table of such tests.

#include "support/RecordingSeams.h"
#include "ui/Form1.h"

#include <QMetaType>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace seq {
class SettingsFile;
class TextBox;
} // namespace seq

namespace seq::test {

struct EditingWindow {
    // A new window over a new declaration, shown and active; on the
    // settings of `settings` (which outlives it) when given, as main() does.
    Form1 &open(SettingsFile *settings = nullptr);

    std::unique_ptr<Declaration> d;
    std::unique_ptr<Form1> w;
    RecordingMessenger messages;
    FakeFileDialog files;
    QTemporaryDir folder;
};

// A change a user makes, as a row of a table: the window, its file dialog and
// the folder for files.
using Action = std::function<void(Form1 &, FakeFileDialog &, const QString &folder)>;

// Types `text` into `box` as a user would, after emptying it.
void typeInto(TextBox *box, const QString &text);

} // namespace seq::test

Q_DECLARE_METATYPE(seq::test::Action)
