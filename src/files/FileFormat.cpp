/*
 * Turns the configuration and the sequences into the lines of the two files, and parses such bytes
 * back into fresh copies. A read goes through one Parser, which takes the fields strictly in file
 * order and keeps the first fault it meets. After that its calls take no more fields and give
 * empty or zero values, so the reading code need not test after each field. The public readers
 * hand over the data only when no fault was kept. The writers give back nothing when a text has no
 * line or the step total passes the limit.
 */
#include "files/FileFormat.h"

#include "data/ShownText.h"
#include "files/FieldReader.h"
#include "files/StoredText.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

namespace seq::files {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString countedSteps(long long count)
{
    return counted(count, QCoreApplication::translate("FileFormat", "step"),
                   QCoreApplication::translate("FileFormat", "steps"));
}

// Reads the fields of one file in order and stops at the first fault.
class Parser {
public:
    explicit Parser(QByteArrayView bytes)
        : reader_(bytes)
    {
    }

    const ReadFailure &failure() const { return failure_; }
    bool failed() const { return failure_.fault != Fault::None; }

    // Gives nothing once a fault is kept, or when the bytes have run out, which is itself kept as
    // a fault. `what` serves only to word the message, as in "end of file before a maximum".
    std::optional<QByteArrayView> field(const char *what)
    {
        if (failed())
            return std::nullopt;
        std::optional<QByteArrayView> f = reader_.next();
        if (!f)
            fail(Fault::UnexpectedEnd,
                 QCoreApplication::translate("FileFormat", "end of file before %1").arg(what),
                 true);
        return f;
    }

    // Takes one field that must equal `wanted` byte for byte. A missing field is already kept as
    // UnexpectedEnd by field(), so `fault` stands only for a field that was read and differs.
    void expect(const QByteArray &wanted, Fault fault)
    {
        const std::optional<QByteArrayView> f = field(wanted.constData());
        // Both values go in with a single arg call, so a "%1" within the file's own text is not
        // taken for a place marker.
        if (f && *f != wanted)
            fail(fault, QCoreApplication::translate("FileFormat", "expected \"%1\", read \"%2\"")
                            .arg(QString::fromLatin1(wanted), shown(*f)));
    }

    // A label or name, held to the rule the program's own texts follow.
    QString text(const char *what)
    {
        // An empty string comes back for a refused text and after an earlier fault alike, so
        // failed(), not the result, tells whether the text was accepted.
        const std::optional<QByteArrayView> f = field(what);
        if (!f)
            return QString();
        // Judged on its length first: a huge field is never decoded.
        const TextFault fault = f->size() > kMaxTextLength
                                    ? TextFault::TooLong
                                    : textFault(QString::fromLatin1(f->data(), f->size()));
        if (fault != TextFault::None) {
            fail(Fault::BadText,
                 QStringLiteral("%1 %2: \"%3\"").arg(what, describe(fault), shown(*f)));
            return QString();
        }
        return QString::fromLatin1(f->data(), f->size());
    }

    // Gives 0 when the field is missing or refused, so the result counts as read only while
    // failed() is false.
    std::int16_t number(const char *what)
    {
        const std::optional<QByteArrayView> f = field(what);
        return f ? checked(parseInt16(*f), *f, what) : 0;
    }

    // One step line into step `step` of `sequence`.
    void stepLine(SequenceRecord &sequence, int step)
    {
        const std::optional<QByteArrayView> f = field("a step line");
        if (!f)
            return;
        QByteArrayView rest = *f;
        // Pieces 0 to 11 are the positions and piece 12 is the step time. Each position must be
        // followed by a TAB; the step time ends at a TAB or at the end of the field, and what
        // comes after that TAB is not looked at.
        for (int piece = 0; piece <= kChannels && !failed(); ++piece) {
            const qsizetype tab = rest.indexOf('\t');
            const bool last = tab < 0;
            // With "10", TAB, "20" no TAB is left at piece 1, so the line is refused as holding 1
            // + 1 = 2 values.
            if (last && piece < kChannels) {
                fail(Fault::TooFewPieces,
                     QCoreApplication::translate("FileFormat", "%1 in a step line, 13 needed")
                         .arg(counted(piece + 1, QCoreApplication::translate("FileFormat", "value"),
                                      QCoreApplication::translate("FileFormat", "values"))));
                return;
            }
            const QByteArrayView value = last ? rest : rest.first(tab);
            // A refused value is stored as 0, and the loop condition then ends the line.
            if (piece < kChannels)
                sequence.position(piece, step) =
                    static_cast<std::uint8_t>(checked(parsePosition(value), value, "a position"));
            else
                sequence.StepTime[step] = checked(parseInt16(value), value, "a step time");
            if (!last)
                rest = rest.sliced(tab + 1);
        }
    }

    // The first fault wins: what goes wrong afterwards is often only its consequence and must not
    // replace it.
    void fail(Fault fault, const QString &detail, bool atEnd = false)
    {
        if (failed())
            return;
        failure_.fault = fault;
        // The reader is asked for its line at the moment of the fault, so a check has to call
        // fail() before the next field is taken.
        failure_.line = atEnd ? 0 : reader_.line();
        failure_.detail = detail;
    }

    // The order of the calls is the file format, and appendConfig must write in the same order.
    // The loops run to their end even after a fault, as each call then returns at once.
    void readConfig(ConfigData &config)
    {
        expect(configHeader(), Fault::BadConfigHeader);
        for (int c = 0; c < kChannels; ++c) {
            config.channelLabel[c] = text("a channel label");
            config.constraintMax[c] = number("a maximum");
            config.constraintMin[c] = number("a minimum");
        }
        config.channelCount = number("the number of channels");
        for (int n = 0; n < kSequences; ++n)
            config.sequenceName[n] = text("a sequence name");
    }

    // Kept apart from readConfig so that it can run last: any other fault in the file is told
    // first. Both 0 and 12 channels pass, 13 do not.
    void checkChannelCount(const ConfigData &config)
    {
        if (!failed() && (config.channelCount < 0 || config.channelCount > kChannels)) {
            failure_.fault = Fault::ChannelCountOutOfRange;
            failure_.line = 38;
            failure_.detail =
                counted(config.channelCount, QCoreApplication::translate("FileFormat", "channel"),
                        QCoreApplication::translate("FileFormat", "channels"));
        }
    }

    // On a fault `data` is left partly filled, and the caller must drop it.
    void readBuffer(BufferData &data, StepLimit limit)
    {
        readConfig(data.config);
        expect(indexHeader(), Fault::BadIndexHeader);
        for (int n = 0; n < kSequences && !failed(); ++n) {
            const std::int16_t count = number("a step count");
            // The count later bounds the index of the steps written into the sequence, so it is
            // checked before any step line is read: 256 passes, 257 does not.
            if (count > kSteps)
                fail(Fault::StepCountTooLarge, countedSteps(count));
            else if (count < 0)
                fail(Fault::StepCountNegative, countedSteps(count));
            // A refused count is stored too, but the failed() tests keep the loop below from using
            // it.
            data.stepCount[n] = count;
        }
        for (int n = 0; n < kSequences && !failed(); ++n) {
            // A sequence with a count of 0 still has its header line, and the next header must
            // follow directly.
            expect(sequenceHeader(n), Fault::BadSequenceHeader);
            for (int k = 0; k < data.stepCount[n] && !failed(); ++k)
                stepLine(data.sequences[n], k);
        }
        // With accepted counts this is at most 16 * 256 = 4096, though a file may hold far fewer
        // in all.
        int total = 0;
        for (std::int16_t count : data.stepCount)
            total += count;
        if (!failed() && limit == StepLimit::BufferFile && total > kMaxTotalSteps) {
            failure_.fault = Fault::TooManySteps;
            failure_.line = 0;
            failure_.detail =
                QCoreApplication::translate("FileFormat", "%1 in all").arg(countedSteps(total));
        }
        checkChannelCount(data.config);
    }

private:
    static QString shown(QByteArrayView f)
    {
        constexpr qsizetype kShown = 40;
        // The field is cut before it is decoded, so a huge one costs no more than a short one;
        // dots mark that something was left out.
        QString s = shownText(QString::fromLatin1(f.data(), std::min(f.size(), kShown)));
        if (f.size() > kShown)
            s += QStringLiteral("...");
        return s;
    }

    std::int16_t checked(ParsedNumber parsed, QByteArrayView f, const char *what)
    {
        // Keeps a fault for a value that did not parse and gives 0 in its place, so callers can
        // store the result without testing it.
        switch (parsed.status) {
        case NumberStatus::Ok:
            return parsed.value;
        case NumberStatus::NotANumber:
            fail(Fault::NotANumber,
                 QCoreApplication::translate("FileFormat", "%1 expected, read \"%2\"")
                     .arg(what, shown(f)));
            break;
        case NumberStatus::OutOfRange:
            fail(Fault::NumberOutOfRange,
                 QCoreApplication::translate("FileFormat", "%1 out of range: \"%2\"")
                     .arg(what, shown(f)));
            break;
        }
        return 0;
    }

    FieldReader reader_;
    ReadFailure failure_;
};

// Appends the line of a label or name; false when it has none.
bool appendText(QByteArray &out, const QString &text, const QString &name, QString *problem)
{
    // A refused text adds nothing to `out`. `problem` may be null, and is left untouched on
    // success.
    const std::optional<QByteArray> line = textLine(text);
    if (line) {
        out += *line;
    } else if (problem) {
        *problem = QStringLiteral("%1 %2.").arg(name, describe(textFault(text)));
    }
    return line.has_value();
}

// On false `out` still holds the lines before the refused text, so the caller must throw it away.
bool appendConfig(QByteArray &out, const ConfigData &config, QString *problem)
{
    out += configHeader() + kLineEnd;
    for (int c = 0; c < kChannels; ++c) {
        if (!appendText(out, config.channelLabel[c],
                        QCoreApplication::translate("FileFormat", "The label of channel %1").arg(c),
                        problem))
            return false;
        out += numberLine(config.constraintMax[c]);
        out += numberLine(config.constraintMin[c]);
    }
    out += numberLine(config.channelCount);
    for (int n = 0; n < kSequences; ++n) {
        if (!appendText(out, config.sequenceName[n],
                        QCoreApplication::translate("FileFormat", "The name of sequence %1").arg(n),
                        problem))
            return false;
    }
    return true;
}

} // namespace

QByteArray configHeader()
{
    return QByteArrayLiteral("Configuration Data");
}

QByteArray indexHeader()
{
    return QByteArrayLiteral("Index");
}

QByteArray sequenceHeader(int sequence)
{
    // Sequences count from 0, so the headers run from "Sequence 0" to "Sequence 15"; the reader
    // compares them exactly.
    return QByteArrayLiteral("Sequence ") + QByteArray::number(sequence);
}

bool needsQuoting(const QString &text)
{
    return text.contains(QLatin1Char(','));
}

std::optional<QByteArray> textLine(const QString &text)
{
    if (!isStorableText(text))
        return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    return (needsQuoting(text) ? '"' + bytes + '"' : bytes) + kLineEnd;
}

QByteArray numberLine(int value)
{
    QByteArray line;
    // Zero takes the space as well: 0 gives " 0 " and -5 gives "-5 ", before the line end.
    if (value >= 0)
        line += ' ';
    line += QByteArray::number(value);
    line += ' ';
    return line + kLineEnd;
}

QByteArray stepLine(const SequenceRecord &sequence, int step)
{
    QByteArray line;
    // Twelve positions of up to 3 digits with their TABs take 48 bytes, a 16-bit step time with
    // its TAB up to 7 and CR LF 2: 57 in all, so the line fits without growing.
    line.reserve(64);
    for (int c = 0; c < kChannels; ++c) {
        line += QByteArray::number(sequence.position(c, step));
        line += '\t';
    }
    line += QByteArray::number(sequence.StepTime[step]);
    // Ends piece 12 for Parser::stepLine, which ignores the empty rest behind it.
    line += '\t';
    return line + kLineEnd;
}

ConfigData ConfigData::from(const Configuration &d)
{
    ConfigData config;
    // All kChannels entries are copied whatever ChannelCount says, so the settings of channels
    // beyond the count also survive a save and a load.
    for (int c = 0; c < kChannels; ++c) {
        config.channelLabel[c] = d.ChannelLabel[c];
        config.constraintMax[c] = d.ConstraintMax[c];
        config.constraintMin[c] = d.ConstraintMin[c];
    }
    config.channelCount = d.ChannelCount;
    for (int n = 0; n < kSequences; ++n)
        config.sequenceName[n] = d.SequenceName[n];
    return config;
}

void ConfigData::applyTo(Configuration &d) const
{
    for (int c = 0; c < kChannels; ++c) {
        d.ChannelLabel[c] = channelLabel[c];
        d.ConstraintMax[c] = constraintMax[c];
        d.ConstraintMin[c] = constraintMin[c];
    }
    d.ChannelCount = channelCount;
    for (int n = 0; n < kSequences; ++n)
        d.SequenceName[n] = sequenceName[n];
}

std::unique_ptr<BufferData> BufferData::from(const Configuration &config,
                                             const SequenceStore &store)
{
    auto data = std::make_unique<BufferData>();
    data->config = ConfigData::from(config);
    // Counts are taken as they stand; writeBufferFile brings them into range.
    data->stepCount = store.StepCount;
    data->sequences = store.Sequences;
    return data;
}

void BufferData::applyTo(Configuration &configuration, SequenceStore &store) const
{
    config.applyTo(configuration);
    // Counts and sequences are replaced together, since a count has meaning only for the steps it
    // came with.
    store.StepCount = stepCount;
    store.Sequences = sequences;
}

std::optional<QByteArray> writeConfigFile(const ConfigData &config, QString *problem)
{
    QByteArray out;
    if (!appendConfig(out, config, problem))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> writeBufferFile(const BufferData &data, QString *problem, StepLimit limit)
{
    std::array<int, kSequences> counts{};
    // A count outside the array is brought to its nearest end, so -1 writes no steps and 300
    // writes 256. The total, the index and the step lines all use these counts and therefore
    // agree.
    for (int n = 0; n < kSequences; ++n)
        counts[n] = std::clamp<int>(data.stepCount[n], 0, kSteps);
    // What the reader would refuse is not written.
    const int total = std::accumulate(counts.begin(), counts.end(), 0);
    if (limit == StepLimit::BufferFile && total > kMaxTotalSteps) {
        if (problem)
            *problem = QCoreApplication::translate("FileFormat",
                                                   "%1 steps: a buffer file holds at most %2")
                           .arg(total)
                           .arg(kMaxTotalSteps);
        return std::nullopt;
    }
    QByteArray out;
    if (!appendConfig(out, data.config, problem))
        return std::nullopt;
    out += indexHeader() + kLineEnd;
    for (int n = 0; n < kSequences; ++n)
        out += numberLine(counts[n]);
    for (int n = 0; n < kSequences; ++n) {
        out += sequenceHeader(n) + kLineEnd;
        for (int k = 0; k < counts[n]; ++k)
            out += stepLine(data.sequences[n], k);
    }
    return out;
}

QString ReadFailure::describe() const
{
    QString where =
        line > 0 ? QCoreApplication::translate("FileFormat", "line %1: ").arg(line) : QString();
    return where + detail;
}

ReadResult<ConfigData> readConfigFile(QByteArrayView bytes)
{
    Parser parser(bytes);
    auto config = std::make_unique<ConfigData>();
    // Reading ends after the sequence names without asking whether more bytes follow, so the
    // configuration can be taken from a buffer file too. fileKindOf depends on this when it looks
    // for further fields itself.
    parser.readConfig(*config);
    parser.checkChannelCount(*config);
    ReadResult<ConfigData> result;
    result.failure = parser.failure();
    if (!parser.failed())
        result.data = std::move(config);
    return result;
}

ReadResult<BufferData> readBufferFile(QByteArrayView bytes)
{
    return readBufferFile(bytes, StepLimit::BufferFile);
}

ReadResult<BufferData> readBufferFile(QByteArrayView bytes, StepLimit limit)
{
    Parser parser(bytes);
    auto data = std::make_unique<BufferData>();
    parser.readBuffer(*data, limit);
    ReadResult<BufferData> result;
    result.failure = parser.failure();
    // On a fault the partly filled copy is dropped here and `data` stays null, which is what ok()
    // tests.
    if (!parser.failed())
        result.data = std::move(data);
    return result;
}

} // namespace seq::files
