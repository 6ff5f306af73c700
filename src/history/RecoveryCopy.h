#pragma once

// What a recovery copy holds: the work as a buffer file, and the buffer file
// the work belongs to. The copy is a buffer file followed by one line of its
// own, which the buffer file's reader never gets to and only the recovery
// reader reads:
//
//     <the buffer file>
//     Recovery copy of\t<the work's file, UTF-8, percent-encoded; empty for none>\r\n
//
// The steps in all are not limited as a buffer file's are: the copy keeps
// whatever the editor holds, and the reader takes whatever the writer
// writes. A copy without that line is work of no file.

#include "files/FileFormat.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace seq::recovery {

struct Copy {
    std::unique_ptr<files::BufferData> data;
    QString workFile;
};

// The copy, or nothing when a label or name cannot be written (`problem`
// then says which).
std::optional<QByteArray> writeCopy(const files::BufferData &data, const QString &workFile,
                                    QString *problem = nullptr);

struct ReadCopy {
    std::optional<Copy> copy; // set on success only
    // Why it was refused, in plain words: "it ends too early, at line 40".
    QString reason;
};
ReadCopy readCopy(QByteArrayView bytes);

} // namespace seq::recovery
