/*
 * Sets up a filled program state around the file commands, with fakes for the window, the messages
 * and the dialog, and shows what a command did to it. A test fills a Rig, takes a Snapshot, runs a
 * command and asks the Snapshot for the first difference; the Snapshot must come after fillWork,
 * or the filling itself counts as a change. For damaged input, workFile gives a good buffer file
 * as lines, a test alters some of them, and joined and Scratch turn them back into a file on disk.
 */
#pragma once

// The program's state as the file commands see it, with recording seams, and
// helpers to build, damage and compare the files of the program.

#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "files/FileCommands.h"
#include "files/FileFormat.h"
#include "support/FakeFilesView.h"
#include "support/RecordingSeams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Has to stand outside the namespace and before the first use of Fault in a QVariant, such as a
// column of QtTest data.
Q_DECLARE_METATYPE(seq::files::Fault)

namespace seq::test {

using files::BufferData;
using files::ConfigData;
using Message = RecordingMessenger::Message;

// Compares the records whole without looking at StepCount, so a change past a sequence's last step
// counts as a difference too.
inline bool sameStore(const std::array<SequenceRecord, kSequences> &a,
                      const std::array<SequenceRecord, kSequences> &b)
{
    for (int n = 0; n < kSequences; ++n) {
        if (a[n].Position != b[n].Position || a[n].StepTime != b[n].StepTime)
            return false;
    }
    return true;
}

// The program's state as the file commands see it, with recording seams.
struct Rig {
    // The members are built in this order and each uses earlier ones: the list needs d, the view
    // needs the messenger and the log, and commands needs nearly all of them. Keep the order when
    // adding one.
    std::unique_ptr<Declaration> owned = std::make_unique<Declaration>();
    Declaration &d = *owned;
    StepListModel list{d.store, d.edit};
    QStringList log;
    RecordingMessenger messenger;
    FakeFilesView view{messenger, log};
    FakeFileDialog dialog;
    FileCommands commands{d.store, d.config, d.counters, list, view, messenger, dialog};

    Rig()
    {
        // Messages go to the same log as the view's calls, so a test can check the order of both.
        // The lambda holds `this`, so a Rig must stay where it was built.
        messenger.onMessage = [this](const Message &m) {
            log << QStringLiteral("message %1: %2").arg(m.title, m.text);
        };
    }

    // A configuration and store far from the defaults, sequence 2 in the list
    // with a break on its second row.
    void fillWork()
    {
        for (int c = 0; c < kChannels; ++c) {
            d.config.ChannelLabel[c] = QStringLiteral("Joint %1").arg(c);
            d.config.ConstraintMax[c] = static_cast<std::int16_t>(120 - c);
            d.config.ConstraintMin[c] = static_cast<std::int16_t>(-90 + c);
        }
        // These replace labels set by the loop above, so they come after it: a comma, outer
        // spaces, letters beyond ASCII and an empty label.
        d.config.ChannelLabel[1] = QStringLiteral("Arm, left");
        d.config.ChannelLabel[2] = QStringLiteral(" padded ");
        d.config.ChannelLabel[3] = QStringLiteral("\u00C9paule \u00B0");
        d.config.ChannelLabel[4] = QString();
        d.config.ChannelCount = 6;
        d.config.SequenceName[0] = QStringLiteral("Walk");
        d.config.SequenceName[5] = QStringLiteral("Wave, then bow");
        d.config.SequenceName[15] = QStringLiteral("Last");
        const std::array<int, kSequences> counts{3, 1, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        for (int n = 0; n < kSequences; ++n) {
            d.store.StepCount[n] = static_cast<std::int16_t>(counts[n]);
            for (int k = 0; k < counts[n]; ++k) {
                // The remainder plus 1 keeps each position within 1..255. For sequence 2, step 1,
                // channel 3 it is 1 + (74 + 11 + 15) % 255 = 101, and that step's time is 20 * 3 +
                // 1 = 61.
                for (int c = 0; c < kChannels; ++c)
                    d.store.Sequences[n].position(c, k) =
                        static_cast<std::uint8_t>(1 + (n * 37 + k * 11 + c * 5) % 255);
                d.store.Sequences[n].StepTime[k] = static_cast<std::int16_t>(20 * (n + 1) + k);
            }
        }
        // The extremes a file must carry.
        d.store.Sequences[0].position(0, 1) = 0;
        d.store.Sequences[0].position(11, 1) = 255;
        d.store.Sequences[0].StepTime[1] = 32767;
        // Step 2 is the last of sequence 0's three steps; a smaller count leaves this value
        // outside the sequence.
        d.store.Sequences[0].StepTime[2] = -32768;
        OffsetCalc(d.store);

        // The sequence must be chosen before the list is reloaded, and the mark and selection set
        // on the rows that gives. Sequence 2 has four steps, so index 3 is its last row.
        d.store.CurrentSequence = 2;
        list.reloadShownSequence();
        list.setBreakMark(1, true);
        list.setSelectedIndex(3);
        // Cleared after the filling, so that a test starts from an unchanged state.
        d.store.SequencesChanged = false;
        // Assigned directly, not through the view's setters, so the captions leave no entries in
        // the log.
        view.sequenceCaption = sequenceLabelText(2);
        view.stepCaption = stepLabelText(3);
        view.byteCaption = bytesText(d.store.FlashBytes);
    }
};

// A copy of everything the commands could touch.
struct Snapshot {
    explicit Snapshot(const Rig &rig)
        : d(std::make_unique<Declaration>(rig.d))
        , rows(rig.list.rows())
        , selected(rig.list.selectedIndex())
        , captions{rig.view.sequenceCaption, rig.view.stepCaption, rig.view.byteCaption}
    {
    }

    // The first difference from the rig, or an empty string.
    QString differenceFrom(const Rig &rig) const
    {
        // SERVO_SAME uses `now` and returns from this function at the first unequal field, named
        // by its own text, as in "store.StepCount changed". Later differences stay unreported. The
        // log and the recorded messages are not compared, so a command may report a failure and
        // still count as having changed nothing.
        const Declaration &now = rig.d;
#define SERVO_SAME(field)                                                                          \
    if (!(d->field == now.field))                                                                  \
        return QStringLiteral(#field " changed");
        if (!sameStore(d->store.Sequences, now.store.Sequences))
            return QStringLiteral("Sequences changed");
        SERVO_SAME(store.StepCount)
        SERVO_SAME(store.FlashBytes)
        SERVO_SAME(store.SequenceOffset)
        SERVO_SAME(store.CurrentSequence)
        SERVO_SAME(edit.EditBuffer)
        SERVO_SAME(store.SequencesChanged.raw())
        SERVO_SAME(config.ChannelCount)
        SERVO_SAME(config.ChannelLabel)
        SERVO_SAME(config.ConstraintMax)
        SERVO_SAME(config.ConstraintMin)
        SERVO_SAME(config.SequenceName)
        SERVO_SAME(counters.SaveBufferCounter)
        SERVO_SAME(counters.SaveConfigCounter)
#undef SERVO_SAME
        if (rows != rig.list.rows())
            return QStringLiteral("list rows changed");
        if (selected != rig.list.selectedIndex())
            return QStringLiteral("selection changed");
        if (captions !=
            QStringList{rig.view.sequenceCaption, rig.view.stepCaption, rig.view.byteCaption})
            return QStringLiteral("captions changed");
        return QString();
    }

    std::unique_ptr<Declaration> d;
    QStringList rows;
    int selected;
    QStringList captions;
};

// A missing file ends the whole test program through qFatal, not just the running test.
inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(SERVO_TEST_SOURCE_DIR "/files/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Gives an empty array both for an empty file and for one that cannot be opened.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A buffer file as a list of lines (without their CR LF).
using Lines = QList<QByteArray>;

// "a\r\nb\r\n" splits into "a\r", "b\r" and an empty tail; the tail is dropped and each CR cut,
// which leaves "a" and "b". Only one empty tail goes, so a blank last line survives, and a last
// line without a line end is kept.
inline Lines linesOf(const QByteArray &bytes)
{
    Lines lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

// The last line gets its CR LF too, so linesOf gives back the same lines.
inline QByteArray joined(const Lines &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A good buffer file: the work of Rig::fillWork with the given step counts
// (written whatever the steps in all, so that a test can make a file of too
// many).
inline Lines workFile(const std::array<int, kSequences> &counts)
{
    // Only the counts change after fillWork. Where a count is larger than the one filled there,
    // the extra steps hold what a new Declaration has in them.
    Rig rig;
    rig.fillWork();
    for (int n = 0; n < kSequences; ++n)
        rig.d.store.StepCount[n] = static_cast<std::int16_t>(counts[n]);
    return linesOf(files::writeBufferFile(*BufferData::from(rig.d.config, rig.d.store), nullptr,
                                          files::StepLimit::None)
                       .value());
}

// Seven steps in all. Sequence 0 keeps two, so the 0, 255 and 32767 of its step 1 are within the
// count, but the -32768 of step 2 is not.
inline Lines workFile()
{
    return workFile({2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
}

// Index in `lines` of the first line equal to `line`.
inline qsizetype find(const Lines &lines, const char *line)
{
    const qsizetype at = lines.indexOf(QByteArray(line));
    if (at < 0)
        qFatal("no line %s", line);
    return at;
}

// A tab follows each value, the last one too: {1, 2} gives "1\t2\t".
inline QByteArray stepOf(const QList<int> &values)
{
    QByteArray line;
    for (int v : values)
        line += QByteArray::number(v) + '\t';
    return line;
}

// A scratch folder for one test function, with numbered input files.
class Scratch {
public:
    bool isValid() const { return dir_.isValid(); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Each call makes a new file, input-1.dat, then input-2.dat, so earlier inputs stay in the
    // folder and appear in files().
    QString fileWith(const QByteArray &bytes)
    {
        const QString p = path(QStringLiteral("input-%1.dat").arg(++files_));
        if (!writeAll(p, bytes))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files); }

private:
    // Removes the folder and its contents when the Scratch goes, so paths from it must not be used
    // after that.
    QTemporaryDir dir_;
    int files_ = 0;
};

} // namespace seq::test
