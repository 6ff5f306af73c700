#pragma once

// The program's preferences live in one file, servo-sequencer.conf in the
// folder servo-sequencer of the user's configuration folder
// (XDG_CONFIG_HOME, ~/.config by default). main() opens it once and gives its
// settings to the window, which hands them to every part that keeps a
// preference.
//
// The file is read only when it is a regular file (or not there yet): a
// FIFO in its place would block the start for ever, a folder or a device
// cannot hold settings. The program then starts with its defaults, keeps
// what changes in a stand-in that goes when it ends, and problem() says so
// in a sentence for the user.
//
// A file the program could not read is never written either, so nothing of
// it is lost: one larger than settings ever are (kMaxBytes, checked before a
// byte is read), one that cannot be opened, and one that is not all settings
// (damaged) stay as they are. The program then runs on a stand-in in the same
// way, which starts with what could be read of a damaged file.
//
//     SettingsFile file;        // in main, before the windows
//     window.useSettings(file); // every part's, and the user told once

#include <QSettings>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace seq {

class SettingsFile {
public:
    // The file every part of the program shares.
    static QString defaultPath();
    // The largest settings file that is read: the program writes a few
    // kilobytes at most.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    explicit SettingsFile(const QString &path = defaultPath());
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QSettings &settings() { return *settings_; }
    // Empty when the file is used; else why the defaults are.
    const QString &problem() const { return problem_; }
    bool usesDefaults() const { return !problem_.isEmpty(); }

private:
    // Runs on a stand-in that goes when the program ends, for `problem`.
    void useStandIn(const QString &problem);
    static QString tr(const char *text);

    // Holds the stand-in's file when the file cannot be used.
    std::unique_ptr<QTemporaryDir> standIn_;
    std::unique_ptr<QSettings> settings_;
    QString problem_;
};

} // namespace seq
