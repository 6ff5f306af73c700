/*
 * Frames a buffer file with up to two trailing lines and takes them off again. writeCopy appends
 * the sound's line and then the file's line; readCopy peels them in reverse order with
 * takeLastLine, which shortens a view so that readBufferFile gets only what is left. No state is
 * kept between calls: writer and reader agree only through the shared labels, separators and
 * percent-encoding.
 */
#include "history/RecoveryCopy.h"

#include <QCoreApplication>

namespace seq::recovery {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
// Each label ends in the tab, so what takeLastLine returns begins with the first field. A changed
// label would leave the lines of copies already on disk unrecognised.
const QByteArray kFileLine = QByteArrayLiteral("Recovery copy of\t");
const QByteArray kSoundLine = QByteArrayLiteral("Recovery sound\t");
constexpr char kField = '\t';
constexpr char kMarkerSeparator = ',';

// Plain words for why the buffer file inside a copy was refused.
QString reasonFor(const files::ReadFailure &failure)
{
    using files::Fault;
    QString what;
    switch (failure.fault) {
    case Fault::UnexpectedEnd:
        what = QCoreApplication::translate("RecoveryCopy", "it ends too early (it was cut short)");
        break;
    case Fault::TooLarge:
        what = QCoreApplication::translate("RecoveryCopy", "it is too large");
        break;
    case Fault::CannotOpen:
        what = QCoreApplication::translate("RecoveryCopy", "it cannot be read");
        break;
    default:
        what = QCoreApplication::translate("RecoveryCopy", "it is damaged");
        break;
    }
    const QString detail = failure.describe();
    return detail.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, detail);
}

// Tabs, commas, CR and LF become %09, %2C, %0D and %0A, so a path cannot split a field or a line.
QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

QString decoded(QByteArrayView text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toByteArray()));
}

// Offset 250, path "/a b.wav", markers 100 and 200, tempo 120 and first beat 30 give the fields
// 250, %2Fa%20b.wav, "100,200", 120 and 30, joined by tabs. Without a tempo the last two are left
// out.
QByteArray soundLine(const files::ShowPairing &sound)
{
    QByteArray markers;
    for (qint64 ms : sound.markers) {
        if (!markers.isEmpty())
            markers += kMarkerSeparator;
        markers += QByteArray::number(ms);
    }
    QByteArray grid;
    if (sound.tempoBpm > 0)
        grid = kField + QByteArray::number(sound.tempoBpm) + kField +
               QByteArray::number(sound.firstBeatMs);
    return kSoundLine + QByteArray::number(sound.offsetMs) + kField + encoded(sound.audioPath) +
           kField + markers + grid + kLineEnd;
}

// The sound of a sound line's fields, or nothing when they are not one's.
std::optional<files::ShowPairing> soundOf(QByteArrayView fields)
{
    const QList<QByteArray> parts = fields.toByteArray().split(kField);
    // Three fields are a track without a beat grid, five one with it; four would be a tempo
    // without its first beat.
    if (parts.size() != 3 && parts.size() != 5)
        return std::nullopt;
    files::ShowPairing sound;
    bool ok = false;
    if (parts.size() == 5) {
        sound.tempoBpm = parts[3].toDouble(&ok);
        // Written as a negation so that NaN is refused too.
        if (!ok || !(sound.tempoBpm > 0))
            return std::nullopt;
        sound.firstBeatMs = parts[4].toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    sound.offsetMs = parts[0].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    sound.audioPath = decoded(parts[1]);
    // Splitting an empty field gives one empty part, whose conversion would fail, so a track with
    // no markers returns before the loop.
    if (parts[2].isEmpty())
        return sound;
    for (const QByteArray &marker : parts[2].split(kMarkerSeparator)) {
        sound.markers.append(marker.toLongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    return sound;
}

// When the last line of `bytes` is one of the copy's own, opened by `label`:
// takes it off `bytes` and returns what follows the label.
std::optional<QByteArrayView> takeLastLine(QByteArrayView &bytes, const QByteArray &label)
{
    if (!bytes.endsWith(kLineEnd))
        return std::nullopt;
    const QByteArrayView body = bytes.chopped(kLineEnd.size());
    const qsizetype start = body.lastIndexOf(kLineEnd) + kLineEnd.size();
    const QByteArrayView last = body.sliced(start);
    // On a mismatch `bytes` stays as it was, so the caller can go on to the next label or read the
    // whole as a buffer file.
    if (!last.startsWith(label))
        return std::nullopt;
    bytes = bytes.first(start);
    return last.sliced(label.size());
}

} // namespace

std::optional<QByteArray> writeCopy(const files::BufferData &data, const QString &workFile,
                                    QString *problem)
{
    return writeCopy(data, workFile, files::ShowPairing(), problem);
}

std::optional<QByteArray> writeCopy(const files::BufferData &data, const QString &workFile,
                                    const files::ShowPairing &sound, QString *problem)
{
    std::optional<QByteArray> copy = files::writeBufferFile(data, problem, files::StepLimit::None);
    if (!copy)
        return std::nullopt;
    if (!sound.isEmpty())
        *copy += soundLine(sound);
    // Written even for an empty `workFile`, which encodes to nothing. It has to follow the sound's
    // line, since readCopy looks for it first.
    return *copy + kFileLine + encoded(workFile) + kLineEnd;
}

ReadCopy readCopy(QByteArrayView bytes)
{
    ReadCopy result;
    // A copy whose last line has no end was cut, whatever it looks like: its
    // own lines may be what is missing.
    const bool cut = !bytes.isEmpty() && !bytes.endsWith('\n');
    QString workFile;
    if (const std::optional<QByteArrayView> file = takeLastLine(bytes, kFileLine))
        workFile = decoded(*file);
    files::ShowPairing sound;
    if (const std::optional<QByteArrayView> fields = takeLastLine(bytes, kSoundLine)) {
        const std::optional<files::ShowPairing> read = soundOf(*fields);
        if (!read) {
            result.reason = QCoreApplication::translate(
                "RecoveryCopy", "it is damaged: the line of its sound cannot be read");
            return result;
        }
        sound = *read;
    }
    files::ReadResult<files::BufferData> read =
        files::readBufferFile(bytes, files::StepLimit::None);
    if (!read.ok() || cut) {
        // The cut outranks the reader's verdict: even a buffer file that reads well is refused,
        // with UnexpectedEnd as the fault.
        if (cut)
            read.failure.fault = files::Fault::UnexpectedEnd;
        result.reason = reasonFor(read.failure);
        return result;
    }
    result.copy = Copy{std::move(read.data), workFile, sound};
    return result;
}

} // namespace seq::recovery
