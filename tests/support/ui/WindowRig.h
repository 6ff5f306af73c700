#pragma once

// The main window as the window tests build it: over a declaration of its
// own, its messages and questions recorded, its file dialog answering with
// the path a test gives and "Quit" counted instead of ending the program.
// The rig reaches the window through its public functions and the object
// names of its controls only, so it holds however the window is built
// inside.

#include "support/RecordingSeams.h"
#include "ui/Form1.h"

#include <QAction>

#include <memory>

namespace seq::test {

class WindowRig {
public:
    WindowRig();
    ~WindowRig();
    WindowRig(const WindowRig &) = delete;
    WindowRig &operator=(const WindowRig &) = delete;

    Declaration d;
    RecordingMessenger messenger;
    FakeFileDialog dialog;
    int ended = 0; // how often "Quit" ended the program

private:
    std::unique_ptr<Form1> window_; // goes before the seams it was given

public:
    Form1 &w;

    // The window's action of that object name (nullptr: none).
    QAction *action(const char *name) const;
    // The user picks entry n ("Comm<n>") of the port selector.
    void pickPort(int n);
    // Shows the window; with `active`, waits until it is the active one too.
    // False when it did not come up in time.
    bool show(bool active = false);
    // Destroys the window now, before the rest of the rig; `w` is not used
    // after it.
    void destroyWindow() { window_.reset(); }
};

} // namespace seq::test
