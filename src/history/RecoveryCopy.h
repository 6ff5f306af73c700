#pragma once

// What a recovery copy holds: the work as a buffer file, the sound of its
// audio track, and the buffer file the work belongs to. The copy is a buffer
// file followed by lines of its own, which the buffer file's reader never
// gets to and only the recovery reader reads:
//
//     <the buffer file>
//     Recovery sound\t<offset>\t<sound file>\t<markers>[\t<tempo>\t<first beat>]\r\n
//     Recovery copy of\t<the work's file, UTF-8, percent-encoded; empty for none>\r\n
//
// The sound's line holds the offset in ms, the sound's absolute path (UTF-8,
// percent-encoded) and the markers in ms, comma-separated (none: empty); a
// beat grid adds its tempo (BPM) and first beat (ms), a track without one
// writes the line as before there were beat grids.
// The sound's line is there only when the track holds something (a sound, an
// offset or markers), so that a copy of work without one is what it always
// was; the file's line stays the last, as it always was. The steps in all are
// not limited as a buffer file's are: the copy keeps whatever the editor
// holds, and the reader takes whatever the writer writes. A copy without the
// file's line is work of no file; one without the sound's line has no sound.

#include "files/FileFormat.h"
#include "files/ShowFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace seq::recovery {

struct Copy {
    std::unique_ptr<files::BufferData> data;
    QString workFile;
    // The audio track: the sound's absolute path, its offset and the markers.
    files::ShowPairing sound;
};

// The copy, or nothing when a label or name cannot be written (`problem`
// then says which).
std::optional<QByteArray> writeCopy(const files::BufferData &data, const QString &workFile,
                                    QString *problem = nullptr);
std::optional<QByteArray> writeCopy(const files::BufferData &data, const QString &workFile,
                                    const files::ShowPairing &sound, QString *problem = nullptr);

struct ReadCopy {
    std::optional<Copy> copy; // set on success only
    // Why it was refused, in plain words: "it ends too early, at line 40".
    QString reason;
};
ReadCopy readCopy(QByteArrayView bytes);

} // namespace seq::recovery
