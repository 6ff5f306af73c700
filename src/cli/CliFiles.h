#pragma once

// Files for the commands that work on files alone (check, export, import):
// read with the program's own access and readers, written as the program's
// saves write, whole or not at all. Every refusal is told on the console.

#include "cli/CliConsole.h"
#include "files/FileFormat.h"
#include "flash/ImageVerification.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace seq::cli {

// The bytes of the file at `path` as a load reads them (a regular file, at
// most 16 MB of it; `cut` says whether there was more).
struct FileContent {
    QByteArray bytes;
    bool cut = false;
};
std::optional<FileContent> readContent(const QString &path, Console &console);

// Tells why a reader refused the file: "<path>: format error: line 12: ...".
void tellReadFailure(const QString &path, const FileContent &content,
                     const files::ReadFailure &failure, Console &console);

// Sequences of `flashBytes` in all, more than the board's flash holds:
// told as programming tells it, then by how many bytes, the same for every
// command that finds it.
void tellTooLargeForTheBoard(const QString &path, long long flashBytes, Console &console);

// Steps of a file that last less than 0 ms, which the board cannot hold:
// told as programming tells the first (and refuses the file), then how many
// there are.
void tellUnheldDurations(const QString &path, const std::vector<UnheldDuration> &unheld,
                         Console &console);

// A buffer file read with the program's reader.
std::unique_ptr<files::BufferData> readBuffer(const QString &path, Console &console);

// Writes `bytes` to `path` through QSaveFile: the old file stays whole unless
// the new one was written completely. `what` names the file in a refusal.
bool saveWhole(const QString &path, const QByteArray &bytes, const QString &what, Console &console);

// Whether `path` can be saved as saveWhole() saves it (its folder takes a
// new file, an existing file may be replaced), tried without touching it;
// false, the user told why, when not. `what` names the file as saveWhole's.
bool canSave(const QString &path, const QString &what, Console &console);

// Where a command writes a file it makes. A regular file, or a path where
// there is none yet, is saved whole as saveWhole() saves it. A pipe or a
// character device (a terminal, /dev/null, /dev/full) is written to
// directly: a save would rename a regular file over it. Anything else (a
// folder, a block device, a socket) is refused.
class OutputFile {
public:
    // What `path` is, before anything is made for it: a pipe or a device is
    // opened (a pipe's open waits for its reader, as the shell's does); a
    // file is left to write(). Nothing, the user told why, when it cannot be
    // written. `what` names the file in a refusal ("Table", "Data").
    static std::unique_ptr<OutputFile> open(const QString &path, const QString &what,
                                            Console &console);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const QString &path() const { return path_; }
    // Whether the bytes go straight to a pipe or a device.
    bool isDirect() const { return direct_; }
    // Writes `bytes`: a file whole or not at all, a pipe or a device
    // straight on (a failure may then come after a part went out). False,
    // the user told why, when not all of them were written.
    bool write(const QByteArray &bytes, Console &console);

private:
    OutputFile(const QString &path, const QString &what, int fd);

    QString path_;
    QString what_;
    int fd_ = -1; // the pipe or device while it is open
    bool direct_ = false;
};

// Whether two paths name the same existing file (links followed).
bool sameFile(const QString &a, const QString &b);
// Whether standard output is the existing file at `path`.
bool standardOutputIs(const QString &path);

} // namespace seq::cli
