#pragma once

// The show file: what goes with a buffer file of the audio track, kept beside
// it under the same base name with the extension ".show" ("walk.dat" has
// "walk.show"). A small JSON object:
//
//   {"audio": "sounds/song.wav", "offsetMs": 120, "markers": [500, 1000]}
//
// A beat grid adds its tempo and first beat ("tempoBpm": 120,
// "firstBeatMs": 40); a show without one is written without them, as it was
// before there were beat grids, and readers that know no beat grid pass
// over them.
//
// The audio's path is relative to the buffer file's folder, so the pair can
// move together; an absolute path is kept where no relative one exists. The
// buffer file itself never changes for it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QSaveFile;

namespace seq::files {

struct ShowPairing {
    QString audioPath; // absolute
    qint64 offsetMs = 0;
    QList<qint64> markers;
    double tempoBpm = 0; // 0: no beat grid
    qint64 firstBeatMs = 0;

    // Nothing to keep: no show file is written for it.
    bool isEmpty() const
    {
        return audioPath.isEmpty() && offsetMs == 0 && markers.isEmpty() && tempoBpm <= 0;
    }
    friend bool operator==(const ShowPairing &, const ShowPairing &) = default;
};

// The show file that goes with the buffer file at `bufferPath`.
QString showFilePath(const QString &bufferPath);

// The bytes of the show file for `pairing` beside `bufferPath`.
QByteArray showFileBytes(const ShowPairing &pairing, const QString &bufferPath);
// Reads show file bytes (the audio's path made absolute against
// `bufferPath`'s folder). Returns nothing, and why in `reason`, when they
// are not a show file.
std::optional<ShowPairing> parseShowFile(const QByteArray &bytes, const QString &bufferPath,
                                         QString &reason);

// Writes the show file of the buffer file at `bufferPath` through `file`
// (for that path, not yet open) as the buffer file is written; for an empty
// pairing removes a show file left from before instead, so that none brings
// back a sound that was removed. Returns an empty string on success,
// otherwise the reason.
QString saveShowFile(QSaveFile &file, const ShowPairing &pairing, const QString &bufferPath);

// Reads the show file of the buffer file at `bufferPath`. Returns nothing
// with an empty `reason` when there is none, nothing with the reason when it
// cannot be read or is not a show file (anything but a regular file is
// refused unread, a link that leads nowhere too).
std::optional<ShowPairing> loadShowFile(const QString &bufferPath, QString &reason);

} // namespace seq::files
