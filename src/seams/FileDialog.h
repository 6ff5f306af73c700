#pragma once

// How the program asks the user for a file: the shared file dialog. The
// window installs the real one; tests install a fake that answers at once,
// so that nothing ever waits on a modal window.

#include <QString>

namespace seq {

// The settings of the shared file dialog. They are kept from one use to the
// next: a command that does not set one gets the value of the previous use.
struct FileDialogSettings {
    bool cancelError = false;
    QString filter;      // "Description|pattern|Description|pattern..."
    int filterIndex = 1; // counted from 1
    QString defaultExt;  // added to a typed name without extension
    QString fileName;    // before: name offered; after: full path chosen
    int flags = 0;       // 4 hides the read-only check box of the open dialog
};

// The shared file dialog.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    FileDialogSettings &settings() { return settings_; }
    const FileDialogSettings &settings() const { return settings_; }

    // Shows the dialog. Returns false when the user cancelled; otherwise the
    // chosen path is in settings().fileName.
    virtual bool showSave() = 0;
    virtual bool showOpen() = 0;

    // The dialog answers with a path given beforehand (the command line's
    // argument) instead of asking anyone: shown again, it gives the same
    // answer. A save to a given path replaces what is there.
    virtual bool isGiven() const { return false; }

private:
    FileDialogSettings settings_;
};

} // namespace seq
