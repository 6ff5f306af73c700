#pragma once

// Files for the commands that work on files alone (check, export, import):
// read with the program's own access and readers, written as the program's
// saves write, whole or not at all. Every refusal is told on the console.

#include "cli/CliConsole.h"
#include "files/FileFormat.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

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

// A buffer file read with the program's reader.
std::unique_ptr<files::BufferData> readBuffer(const QString &path, Console &console);

// Writes `bytes` to `path` through QSaveFile: the old file stays whole unless
// the new one was written completely. `what` names the file in a refusal.
bool saveWhole(const QString &path, const QByteArray &bytes, const QString &what, Console &console);

// Whether `path` can be saved as saveWhole() saves it (its folder takes a
// new file, an existing file may be replaced), tried without touching it;
// false, the user told why, when not. `what` names the file as saveWhole's.
bool canSave(const QString &path, const QString &what, Console &console);

// Whether two paths name the same existing file (links followed).
bool sameFile(const QString &a, const QString &b);
// Whether standard output is the existing file at `path`.
bool standardOutputIs(const QString &path);

} // namespace seq::cli
