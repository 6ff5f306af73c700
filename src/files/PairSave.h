#pragma once

// Saving a file together with the file that goes with it (the buffer file
// and its show file) as one: afterwards both are new, or both are as they
// were, however the save ends, a kill included, as far as the file system
// allows.
//
// A save writes both new files whole first, each as a temporary beside its
// file, "<name>.<tag>.pending", where the tag is the start of the SHA-256 of
// the main file's new bytes; a companion file that is to go gets an empty
// temporary instead. Only then does it replace the companion (or remove it)
// and then the main file, each by a rename. A main file that cannot be
// replaced after its companion was puts the companion's old bytes back.
//
// A save cut short leaves temporaries. finishCutSave, run before the main
// file is read, finishes a save whose main temporary is whole (its bytes
// match its tag: the companion's was written before it) and removes the
// temporaries of any other.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSaveFile;

namespace seq::files {

// Makes the file that bytes for `path` are written through (not yet open).
using SaveFileMaker = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;

// One file of a pair.
struct PairPart {
    QString path;
    std::optional<QByteArray> bytes; // nothing: the file is to go, if it is there
    SaveFileMaker maker;             // none: a plain QSaveFile
};

// The points between the steps of a save, in order.
enum class SaveStep { CompanionWritten, MainWritten, CompanionReplaced, MainReplaced };

struct PairSaveResult {
    enum class Part { None, Main, Companion };
    Part failed = Part::None; // the part that could not be saved; nothing was changed
    QString reason;           // why, for the user
    bool stopped = false;     // the step seam stopped the save where it was
    bool ok() const { return failed == Part::None && !stopped; }
};

// Saves `main` (its bytes must be given) and `companion`, when given, as
// one. `goOn`, when given, is asked after each step; false leaves the files
// as a kill at that point would (for tests of a save cut short).
PairSaveResult savePair(const PairPart &main, const std::optional<PairPart> &companion,
                        const std::function<bool(SaveStep)> &goOn = {});

// Finishes or clears what a save of the pair cut short left beside the main
// file `mainPath` and its companion `companionPath`. Returns whether a save
// was finished.
bool finishCutSave(const QString &mainPath, const QString &companionPath);

// The temporary of `path` in a save whose main bytes are `mainBytes`.
QString pendingPath(const QString &path, const QByteArray &mainBytes);

} // namespace seq::files
