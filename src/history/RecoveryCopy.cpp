/*
 * Turns the work into the bytes of a recovery copy and back. Writing appends one marked line
 * naming the work's file to a buffer file; reading takes that line off the end first and gives
 * only the rest to the buffer-file reader. Both directions lift the step limit, so a copy written
 * with many steps is not refused for their number.
 */
#include "history/RecoveryCopy.h"

namespace seq::recovery {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kFileLine = QByteArrayLiteral("Recovery copy of\t");

// Plain words for why the buffer file inside a copy was refused.
QString reasonFor(const files::ReadFailure &failure)
{
    using files::Fault;
    QString what;
    switch (failure.fault) {
    case Fault::UnexpectedEnd:
        what = QStringLiteral("it ends too early (it was cut short)");
        break;
    case Fault::TooLarge:
        what = QStringLiteral("it is too large");
        break;
    case Fault::CannotOpen:
        what = QStringLiteral("it cannot be read");
        break;
    default:
        what = QStringLiteral("it is damaged");
        break;
    }
    const QString detail = failure.describe();
    // The two-argument arg() fills both places in one pass, so a percent sign in the detail is not
    // taken for a place marker.
    return detail.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, detail);
}

} // namespace

std::optional<QByteArray> writeCopy(const files::BufferData &data, const QString &workFile,
                                    QString *problem)
{
    const std::optional<QByteArray> buffer =
        files::writeBufferFile(data, problem, files::StepLimit::None);
    if (!buffer)
        return std::nullopt;
    // Percent-encoding keeps the path on one line: a line break in it becomes %0D%0A. An empty
    // path leaves nothing after the tab and reads back as empty.
    return *buffer + kFileLine + workFile.toUtf8().toPercentEncoding() + kLineEnd;
}

ReadCopy readCopy(QByteArrayView bytes)
{
    ReadCopy result;
    QString workFile;
    // The last line, when it is the copy's own.
    if (bytes.endsWith(kLineEnd)) {
        const QByteArrayView body = bytes.chopped(kLineEnd.size());
        const qsizetype start = body.lastIndexOf(kLineEnd) + kLineEnd.size();
        const QByteArrayView last = body.sliced(start);
        if (last.startsWith(kFileLine)) {
            workFile = QString::fromUtf8(
                QByteArray::fromPercentEncoding(last.sliced(kFileLine.size()).toByteArray()));
            // The cut falls just after the previous line end, so the buffer file keeps its own
            // last line whole.
            bytes = bytes.first(start);
        }
    }
    files::ReadResult<files::BufferData> read =
        files::readBufferFile(bytes, files::StepLimit::None);
    if (!read.ok()) {
        // A copy whose last line has no end was cut, whatever it looks like.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            read.failure.fault = files::Fault::UnexpectedEnd;
        result.reason = reasonFor(read.failure);
        return result;
    }
    result.copy = Copy{std::move(read.data), workFile};
    return result;
}

} // namespace seq::recovery
