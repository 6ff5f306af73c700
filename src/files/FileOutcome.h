#pragma once

// How a file command ended. The commands return it and tell it through the
// messenger as filetext::message words it; the command line decides from it.

#include "files/FileFormat.h"

#include <QString>

namespace seq {

struct FileOutcome {
    enum class Kind {
        Cancelled,   // the dialog was closed without a file: nothing happened
        Saved,       // the file was written whole
        Loaded,      // the file was read and replaced the work (or the configuration)
        NotSaved,    // the file was not written: `reason`
        NotLoaded,   // the file could not be read at all: `reason`
        FormatError, // the file was read but refused: `failure`
    };
    // What the file holds: a buffer file's data or a configuration.
    enum class Subject { Data, Configuration };

    FileOutcome(Kind k = Kind::Cancelled, Subject s = Subject::Data, const QString &why = {})
        : kind(k)
        , subject(s)
        , reason(why)
    {
    }

    Kind kind;
    Subject subject;
    QString reason;             // NotSaved, NotLoaded: why, in the system's or the writer's words
    files::ReadFailure failure; // NotLoaded, FormatError: what the reader found

    bool succeeded() const { return kind == Kind::Saved || kind == Kind::Loaded; }
    // Whether it is told with the warning icon.
    bool failed() const
    {
        return kind == Kind::NotSaved || kind == Kind::NotLoaded || kind == Kind::FormatError;
    }
};

} // namespace seq
