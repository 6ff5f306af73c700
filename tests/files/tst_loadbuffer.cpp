// Load Buffer: a good file replaces the work, anything else changes nothing.

#include "support/FilesRig.h"
#include "support/Privileges.h"

#include <QRandomGenerator>

#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace seq;
using namespace seq::files;
using namespace seq::test;

namespace {
// Drives the load commands through a Rig whose dialog, messenger, list and log stand in for the
// window. Good files come from a second Rig that saves, or from workFile() lines edited in place;
// for refused files a Snapshot taken before the load must equal the state after it. The log
// records calls in order, so the tests also pin down what the window is told and when. Each test
// works in a fresh scratch folder, and the test that gives up file permission overrides runs last
// because that lasts for the whole process.
const QString kDataNotLoaded = QStringLiteral("Format Error! Data Not Loaded!");
} // namespace

// Qt Test runs the slots in the order they are declared and calls init() before each data row, so
// moving a declaration changes the order of the run.
class TestLoadBuffer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer destroys the previous folder object, so a FIFO or locked file from
        // one row can't get in the way of the next.
        scratch_ = std::make_unique<Scratch>();
        QVERIFY(scratch_->isValid());
    }

    void roundTrip();
    void loadShowsSequenceZero();
    void cancelledLoadKeepsEverything();
    void malformedBufferFiles_data();
    void malformedBufferFiles();
    void configFileGivenToLoadBuffer();
    void loadsLimits_data();
    void loadsLimits();
    void linesAfterLastSequenceIgnored();
    void numberFieldsRoundedOnLoad();
    void textsBreakingTheRulesRefused_data();
    void textsBreakingTheRulesRefused();
    // The last row drops the file permission overrides of the process: keep last.
    void unreadableFilesSaySo_data();
    void unreadableFilesSaySo();

private:
    QString path(const QString &name) const { return scratch_->path(name); }
    QString fileWith(const QByteArray &bytes) { return scratch_->fileWith(bytes); }

    std::unique_ptr<Scratch> scratch_;
};

// Saving and loading use separate Rigs, so a value the file fails to carry can't pass just because
// it was still in memory.
void TestLoadBuffer::roundTrip()
{
    Rig saver;
    saver.fillWork();
    saver.dialog.nextPath = path(QStringLiteral("work.dat"));
    saver.commands.saveBuffer();
    QCOMPARE(saver.messenger.messages, (QList<Message>{{"Save", "Data Saved!"}}));

    Rig loader;
    loader.dialog.nextPath = saver.dialog.nextPath;
    loader.commands.loadBuffer();
    QCOMPARE(loader.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));
    QCOMPARE(loader.commands.lastFailure().fault, Fault::None);

    const Declaration &a = saver.d;
    const Declaration &b = loader.d;
    QCOMPARE(b.config.ChannelLabel, a.config.ChannelLabel);
    // These labels hold what a field reader easily damages: a comma inside the text, spaces at
    // both ends and characters outside ASCII. The literals also prove that the comparison above
    // was not between two empty lists.
    QCOMPARE(b.config.ChannelLabel[1], QStringLiteral("Arm, left"));
    QCOMPARE(b.config.ChannelLabel[2], QStringLiteral(" padded "));
    QCOMPARE(b.config.ChannelLabel[3], QStringLiteral("\u00C9paule \u00B0"));
    QCOMPARE(b.config.ConstraintMax, a.config.ConstraintMax);
    QCOMPARE(b.config.ConstraintMin, a.config.ConstraintMin);
    QCOMPARE(b.config.ChannelCount, std::int16_t(6));
    QCOMPARE(b.config.SequenceName, a.config.SequenceName);
    QCOMPARE(b.store.StepCount, a.store.StepCount);
    for (int n = 0; n < kSequences; ++n) {
        // Only steps below StepCount are compared; slots past it are not part of the saved work.
        for (int k = 0; k < a.store.StepCount[n]; ++k) {
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(b.store.Sequences[n].position(c, k), a.store.Sequences[n].position(c, k));
            QCOMPARE(b.store.Sequences[n].StepTime[k], a.store.Sequences[n].StepTime[k]);
        }
    }
    // The literals pin the ends of both ranges, 0 and 255 for a position and 32767 and -32768 for
    // a duration, where a wrong width or sign would show.
    QCOMPARE(b.store.Sequences[0].position(0, 1), std::uint8_t(0));
    QCOMPARE(b.store.Sequences[0].position(11, 1), std::uint8_t(255));
    QCOMPARE(b.store.Sequences[0].StepTime[1], std::int16_t(32767));
    QCOMPARE(b.store.Sequences[0].StepTime[2], std::int16_t(-32768));
    // The byte total and the offsets must come out of the load as the saver had them, or later
    // size checks would start from different numbers.
    QCOMPARE(b.store.FlashBytes, a.store.FlashBytes);
    QCOMPARE(b.store.SequenceOffset, a.store.SequenceOffset);
}

void TestLoadBuffer::loadShowsSequenceZero()
{
    Rig saver;
    saver.fillWork();
    saver.dialog.nextPath = path(QStringLiteral("work.dat"));
    saver.commands.saveBuffer();

    Rig rig;
    rig.fillWork(); // sequence 2 shown with a break
    // These two values are made to differ from the saved file, so finding 2 steps and 6 channels
    // afterwards proves that the load replaced them.
    rig.d.store.StepCount[5] = 0;
    rig.d.config.ChannelCount = 11;
    // The log is compared as a whole at the end, so the entries made while filling the work have
    // to go first.
    rig.log.clear();
    rig.dialog.nextPath = saver.dialog.nextPath;
    rig.commands.loadBuffer();

    QCOMPARE(rig.d.store.CurrentSequence, std::uint8_t(0));
    QCOMPARE(rig.d.store.StepCount[5], std::int16_t(2));
    QCOMPARE(rig.d.config.ChannelCount, std::int16_t(6));
    QVERIFY(bool(rig.d.store.SequencesChanged));
    QCOMPARE(rig.list.rowCount(), 3);
    // The load fills the list but selects no row, which is why the step caption below shows dots
    // instead of a number.
    QCOMPARE(rig.list.selectedIndex(), -1);
    for (int k = 0; k < 3; ++k) {
        std::array<int, kChannels> positions{};
        for (int c = 0; c < kChannels; ++c) {
            positions[c] = saver.d.store.Sequences[0].position(c, k);
            // A position has to reach the store, the edit buffer and the list text alike. The
            // saver's copy is the reference, so an error shared by the three places still shows.
            QCOMPARE(rig.d.edit.EditBuffer[k][c], positions[c]);
        }
        QCOMPARE(rig.list.rowText(k), loadedRow(positions, saver.d.store.Sequences[0].StepTime[k]));
    }
    // The old work had a break set. A mark left in any step of the buffer, even past the three
    // loaded ones, would show up in the new sequence.
    for (const auto &step : rig.d.edit.EditBuffer)
        QCOMPARE(step[kBreakRow], 0);
    QCOMPARE(rig.view.sequenceCaption, QStringLiteral("Sequence N\u00B0 0"));
    QCOMPARE(rig.view.stepCaption, QStringLiteral("Step N\u00B0 ..."));
    // The saved work has 3 + 1 + 4 + 2 + 1 = 11 steps at 14 bytes each, so the label has to show
    // 154 bytes.
    const QString bytes = bytesText(14 * (3 + 1 + 4 + 2 + 1));
    // Clearing comes first and the message last, when the captions and the configuration are
    // already up to date. An extra, missing or reordered call fails the comparison.
    QCOMPARE(rig.log, (QStringList{"clearAll", "LabelByte " + bytes,
                                   QStringLiteral("LabelSeq Sequence N\u00B0 0"), "ConfigRefresh",
                                   "message Load: Data Loaded!"}));
}

void TestLoadBuffer::cancelledLoadKeepsEverything()
{
    Rig rig;
    rig.fillWork();
    const Snapshot before(rig);
    // nextPath was never set, which the dialog reports as cancelled. The dialog was still shown
    // once, but nothing reached the log.
    rig.commands.loadBuffer();
    QCOMPARE(rig.dialog.shown.size(), 1);
    QVERIFY(rig.log.isEmpty());
    const QString difference = before.differenceFrom(rig);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestLoadBuffer::malformedBufferFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fault>("fault");

    // Index 0 is the header, and 1 to 36 hold label, maximum and minimum for 12 channels.
    // ChannelCount is at 37, the names at 38 to 53, "Index" at 54, the step counts at 55 to 70,
    // and the sequences follow from 71. The fixed indices below depend on this layout.
    const Lines good = workFile();
    const qsizetype seq1 = find(good, "Sequence 1");
    // Works on a copy, so each row differs from the good file by its own edit alone and the
    // expected fault has one cause.
    auto edited = [&](auto edit) {
        Lines lines = good;
        edit(lines);
        return joined(lines);
    };
    const QList<int> centres(12, 128);

    QTest::newRow("wrong first line")
        << edited([](Lines &l) { l[0] = "Configuration data"; }) << Fault::BadConfigHeader;
    // The header is compared exactly; a trailing space is not trimmed away.
    QTest::newRow("first line with a space")
        << edited([](Lines &l) { l[0] = "Configuration Data "; }) << Fault::BadConfigHeader;
    QTest::newRow("missing Index")
        << edited([&](Lines &l) { l.removeAt(find(l, "Index")); }) << Fault::BadIndexHeader;
    QTest::newRow("lower-case sequence 3")
        << edited([&](Lines &l) { l[find(l, "Sequence 3")] = "sequence 3"; })
        << Fault::BadSequenceHeader;
    QTest::newRow("wrong sequence number")
        << edited([&](Lines &l) { l[find(l, "Sequence 7")] = "Sequence 8"; })
        << Fault::BadSequenceHeader;
    // The index still gives the old count, so the surplus step line is met where the next sequence
    // header should be.
    QTest::newRow("one step line more")
        << edited([&](Lines &l) { l.insert(seq1 + 1, l[seq1 + 1]); }) << Fault::BadSequenceHeader;
    // Here the reader is one line ahead: it takes the next header for a step line and finds too
    // few pieces in it.
    QTest::newRow("one step line fewer")
        << edited([&](Lines &l) { l.removeAt(seq1 + 1); }) << Fault::TooFewPieces;
    QTest::newRow("position 256") << edited([&](Lines &l) {
        QList<int> v = centres;
        v[5] = 256;
        l[seq1 + 2] = stepOf(v << 500);
    }) << Fault::NumberOutOfRange;
    // The range is checked before the fraction is dropped. Cut first, -0.5 would become 0 and
    // pass.
    QTest::newRow("position below 0")
        << edited([&](Lines &l) { l[seq1 + 2] = "-0.5\t" + stepOf(QList<int>(11, 128) << 500); })
        << Fault::NumberOutOfRange;
    QTest::newRow("duration 40000")
        << edited([&](Lines &l) { l[seq1 + 1] = stepOf(QList<int>(centres) << 40000); })
        << Fault::NumberOutOfRange;
    // 11 positions and the duration make 12 pieces, one short of the 13 a step needs.
    QTest::newRow("step line of 12 pieces")
        << edited([&](Lines &l) { l[seq1 + 1] = stepOf(QList<int>(11, 128)) + "500"; })
        << Fault::TooFewPieces;
    // stepOf() ends its text with a TAB, so the thirteenth piece exists but is empty. That makes
    // it a bad number and not a missing piece.
    QTest::newRow("step line without duration")
        << edited([&](Lines &l) { l[seq1 + 1] = stepOf(centres); }) << Fault::NotANumber;
    QTest::newRow("letter in a step line")
        << edited([&](Lines &l) { l[seq1 + 3].replace(0, 3, "12x"); }) << Fault::NotANumber;
    // The expected fault is about missing pieces and not about a bad number, so the comma is taken
    // as splitting the line.
    QTest::newRow("step line split by a comma")
        << edited([&](Lines &l) { l[seq1 + 3].replace(3, 1, ","); }) << Fault::TooFewPieces;
    QTest::newRow("limit not a number")
        << edited([](Lines &l) { l[2] = "abc"; }) << Fault::NotANumber;
    QTest::newRow("empty limit") << edited([](Lines &l) { l[3] = ""; }) << Fault::NotANumber;
    QTest::newRow("limit 40000") << edited([](Lines &l) { l[5] = " 40000 "; })
                                 << Fault::NumberOutOfRange;
    {
        // 257 step lines where the index says 257.
        Lines lines = workFile({0, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        lines[56] = " 257 ";
        // The additional line makes the file agree with its index, so the refusal can only come
        // from the limit of 256 steps per sequence.
        lines.insert(find(lines, "Sequence 2"), stepOf(QList<int>(13, 130)));
        QTest::newRow("step count 257") << joined(lines) << Fault::StepCountTooLarge;
    }
    QTest::newRow("negative step count")
        << edited([](Lines &l) { l[57] = "-1 "; }) << Fault::StepCountNegative;
    // 9 * 256 + 37 = 2341, one step more than the largest total that loadsLimits accepts. No
    // single sequence is over its own limit.
    QTest::newRow("2341 steps in all")
        << joined(workFile({256, 256, 256, 256, 256, 256, 256, 256, 256, 37, 0, 0, 0, 0, 0, 0}))
        << Fault::TooManySteps;
    QTest::newRow("ChannelCount 13")
        << edited([](Lines &l) { l[37] = " 13 "; }) << Fault::ChannelCountOutOfRange;
    QTest::newRow("ChannelCount -1")
        << edited([](Lines &l) { l[37] = "-1 "; }) << Fault::ChannelCountOutOfRange;
    // The first 71 lines end with the last step count, so the file stops where "Sequence 0" is
    // due.
    QTest::newRow("cut after the index")
        << edited([](Lines &l) { l = l.first(71); }) << Fault::UnexpectedEnd;
    QTest::newRow("cut inside a step line") << edited([&](Lines &l) {
        l = l.first(seq1 + 2);
        l.last().truncate(8);
    }) << Fault::TooFewPieces;
    QTest::newRow("last step line missing")
        << edited([](Lines &l) { l.removeLast(); }) << Fault::UnexpectedEnd;
    QTest::newRow("empty file") << QByteArray() << Fault::UnexpectedEnd;
    // An empty line is still a line and is judged as a header, whereas a file of no bytes has no
    // line to judge.
    QTest::newRow("one empty line") << QByteArray("\r\n") << Fault::BadConfigHeader;
    QTest::newRow("header alone") << QByteArray("Configuration Data\r\n") << Fault::UnexpectedEnd;
    {
        // The fixed seed gives the same bytes in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        QByteArray junk(4096, Qt::Uninitialized);
        for (char &c : junk)
            c = char(random.bounded(256));
        QTest::newRow("binary junk") << junk << Fault::BadConfigHeader;
    }
    QTest::newRow("zero bytes") << QByteArray(2000, '\0') << Fault::BadConfigHeader;
    // The length is passed because the text contains NUL bytes; without it the array would end
    // after the first letter.
    QTest::newRow("header in UTF-16")
        << QByteArray("C\0o\0n\0f\0i\0g\0", 12) << Fault::BadConfigHeader;
}

void TestLoadBuffer::malformedBufferFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Fault, fault);
    Rig rig;
    rig.fillWork();
    const Snapshot before(rig);
    rig.dialog.nextPath = fileWith(bytes);
    rig.commands.loadBuffer();

    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", kDataNotLoaded}}));
    QCOMPARE(rig.log.size(), 1); // the message alone: no Clear All, no refresh
    QCOMPARE(rig.commands.lastFailure().fault, fault);
    const QString difference = before.differenceFrom(rig);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A configuration file begins like a buffer file, so the reader gets through that part and fails
// only when the sequences are due. The label "Mine" must survive, which means nothing may be
// applied until the whole file has been read.
void TestLoadBuffer::configFileGivenToLoadBuffer()
{
    Rig other;
    other.fillWork();
    other.dialog.nextPath = path(QStringLiteral("other.cfg"));
    other.commands.saveConfig();

    Rig rig;
    rig.fillWork();
    rig.d.config.ChannelLabel[0] = QStringLiteral("Mine");
    const Snapshot before(rig);
    rig.dialog.nextPath = other.dialog.nextPath;
    rig.commands.loadBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", kDataNotLoaded}}));
    QCOMPARE(rig.commands.lastFailure().fault, Fault::UnexpectedEnd);
    QVERIFY(before.differenceFrom(rig).isEmpty());
    QCOMPARE(rig.d.config.ChannelLabel[0], QStringLiteral("Mine"));
}

void TestLoadBuffer::loadsLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("totalSteps");
    QTest::addColumn<bool>("sizeWarning");
    QTest::newRow("256 steps in one sequence")
        << joined(workFile({0, 0, 0, 0, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << 256 << false;
    // 6 * 256 + 182 = 1718 steps, which is 24052 bytes at 14 each.
    QTest::newRow("1718 steps, the most without warning")
        << joined(workFile({256, 256, 256, 256, 256, 256, 182, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << 1718
        << false;
    // 9 * 256 + 36 = 2340 steps give 32760 bytes, still within a signed 16-bit number; one step
    // more would give 32774.
    QTest::newRow("2340 steps load after the warning")
        << joined(workFile({256, 256, 256, 256, 256, 256, 256, 256, 256, 36, 0, 0, 0, 0, 0, 0}))
        << 2340 << true;
}

void TestLoadBuffer::loadsLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, totalSteps);
    QFETCH(bool, sizeWarning);
    Rig rig;
    rig.dialog.nextPath = fileWith(bytes);
    rig.commands.loadBuffer();
    QList<Message> expected;
    // The size warning doesn't stop the load: it is told first, and the usual message follows.
    if (sizeWarning)
        expected << Message{"Program", outOfMemoryMessage()};
    expected << Message{"Load", "Data Loaded!"};
    QCOMPARE(rig.messenger.messages, expected);
    int total = 0;
    for (std::int16_t count : rig.d.store.StepCount)
        total += count;
    QCOMPARE(total, totalSteps);
    QCOMPARE(int(rig.d.store.FlashBytes), 14 * totalSteps);
    // The list shows sequence 0, so it stays empty in the first row, whose 256 steps are all in
    // sequence 4.
    QCOMPARE(rig.list.rowCount(), int(rig.d.store.StepCount[0]));
}

// Reading stops once the last sequence has its steps, so what follows may be anything, even bytes
// that would be refused earlier in the file. A second Rig loads the same lines without the tail as
// the reference.
void TestLoadBuffer::linesAfterLastSequenceIgnored()
{
    const Lines good = workFile();
    Lines lines = good;
    lines << "Sequence 16"
          << "junk, more junk" << QByteArray("\x01\xFF\x00", 3) << "-1";
    Rig rig;
    rig.dialog.nextPath = fileWith(joined(lines) + "no line end");
    rig.commands.loadBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));

    Rig reference;
    reference.dialog.nextPath = fileWith(joined(good));
    reference.commands.loadBuffer();
    QVERIFY(sameStore(rig.d.store.Sequences, reference.d.store.Sequences));
    QCOMPARE(rig.d.store.StepCount, reference.d.store.StepCount);
    QCOMPARE(rig.list.rows(), reference.list.rows());
}

void TestLoadBuffer::numberFieldsRoundedOnLoad()
{
    Lines lines = workFile({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 99.5 becomes 100 and -100.5 becomes -100, each the even neighbour; likewise 4.5 channels
    // become 4. Rounding halves upwards would give 5 channels.
    lines[2] = "   99.5   "; // maximum of channel 0: halves go to even
    lines[3] = "-100.5";     // minimum of channel 0
    lines[37] = "4.5";       // ChannelCount
    lines[55] = " 1.4 ";     // step count of sequence 0
    const qsizetype step = find(lines, "Sequence 0") + 1;
    // Positions are cut, not rounded: 127.9 gives 127 and 255.99 gives 255, where rounding would
    // reach 256 and be out of range. The thirteenth piece is the duration, 2.5 giving 2, and the
    // pieces after it are ignored.
    lines[step] = "127.9\t 0 \t255.99\t1\t2\t3\t4\t5\t6\t7\t8\t9\t 2.5 \t\textra\t";
    Rig rig;
    rig.dialog.nextPath = fileWith(joined(lines));
    rig.commands.loadBuffer();
    QCOMPARE(rig.messenger.messages, (QList<Message>{{"Load", "Data Loaded!"}}));
    QCOMPARE(rig.d.config.ConstraintMax[0], std::int16_t(100));
    QCOMPARE(rig.d.config.ConstraintMin[0], std::int16_t(-100));
    QCOMPARE(rig.d.config.ChannelCount, std::int16_t(4));
    QCOMPARE(rig.d.store.StepCount[0], std::int16_t(1));
    QCOMPARE(rig.d.store.Sequences[0].position(0, 0), std::uint8_t(127));
    QCOMPARE(rig.d.store.Sequences[0].position(1, 0), std::uint8_t(0));
    QCOMPARE(rig.d.store.Sequences[0].position(2, 0), std::uint8_t(255));
    QCOMPARE(rig.d.store.Sequences[0].position(11, 0), std::uint8_t(9));
    QCOMPARE(rig.d.store.Sequences[0].StepTime[0], std::int16_t(2));
}

// Labels and names read from a file follow the rule typed ones do; a file
// that breaks it is refused by both loads, and nothing changes.
void TestLoadBuffer::textsBreakingTheRulesRefused_data()
{
    QTest::addColumn<int>("line"); // index in the lines of a good file
    QTest::addColumn<QByteArray>("text");
    const int label0 = 1;
    // A channel takes three lines, so label 2 is at 1 + 3 * 2 = 7. Names take one line each, so
    // name 5 is at 38 + 5 = 43.
    const int label2 = 7;
    const int name0 = 38;
    const int name5 = 43;
    QTest::newRow("NUL in a label") << label0 << QByteArray("Jo\0int", 6);
    QTest::newRow("control character in a name") << name5 << QByteArray("Wa\x01lk");
    QTest::newRow("TAB in a label") << label2 << QByteArray("a\tb");
    QTest::newRow("CR inside a name") << name0 << QByteArray("a\rb");
    QTest::newRow("DEL in a label") << label0 << QByteArray("a\x7F");
    QTest::newRow("C1 control in a name") << name0 << QByteArray("\x85");
    QTest::newRow("label of 256 characters") << label0 << QByteArray(256, 'x');
    // The quotes don't count and the comma between them belongs to the name: 254 letters, a comma
    // and a space make 256 characters.
    QTest::newRow("quoted name of 256 characters") << name5 << "\"" + QByteArray(254, 'x') + ", \"";
    QTest::newRow("label of 15 MB") << label2 << QByteArray(15 * 1024 * 1024, 'x');
}

void TestLoadBuffer::textsBreakingTheRulesRefused()
{
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    Lines lines = workFile();
    lines[line] = text;
    Rig rig;
    rig.fillWork();
    const Snapshot before(rig);
    rig.dialog.nextPath = fileWith(joined(lines));
    rig.commands.loadBuffer();
    QCOMPARE(rig.commands.lastFailure().fault, Fault::BadText);
    QCOMPARE(rig.commands.lastFailure().line, line + 1);
    // The dialog still offers the same path, so the other load reads the same file. It overwrites
    // lastFailure(), which is why the first result is checked before this call.
    rig.commands.loadConfig();
    QCOMPARE(rig.commands.lastFailure().fault, Fault::BadText);
    QCOMPARE(rig.messenger.messages,
             (QList<Message>{{"Load", kDataNotLoaded},
                             {"Load", QStringLiteral("Format Error! Configuration Not Loaded!")}}));
    QCOMPARE(rig.log.size(), 2); // the messages alone
    const QString difference = before.differenceFrom(rig);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A file that cannot be read is no format error: both loads say what is wrong
// with it, and nothing waits on a file that would never end.
void TestLoadBuffer::unreadableFilesSaySo_data()
{
    QTest::addColumn<QString>("name"); // in the scratch folder, or an absolute path
    QTest::addColumn<QString>("reason");
    // %1 stands for the full path, which is filled in by the test itself because init() makes a
    // new folder for each row.
    const QString cannotRead = QStringLiteral("%1 cannot be read: ");
    QTest::newRow("missing") << QStringLiteral("typed name.dat")
                             << cannotRead + QString::fromLocal8Bit(strerror(ENOENT));
    QTest::newRow("folder") << QStringLiteral("folder.dat")
                            << QStringLiteral("%1 is a folder, not a file.");
    // Opening a FIFO for reading normally waits for a writer, so the load has to look at the file
    // type before it opens the file.
    QTest::newRow("FIFO without a writer")
        << QStringLiteral("fifo.dat") << QStringLiteral("%1 is not a regular file.");
    // Reading this device never reaches an end, so a load that simply read it through would not
    // return.
    QTest::newRow("device") << QStringLiteral("/dev/zero")
                            << QStringLiteral("%1 is not a regular file.");
    QTest::newRow("permission denied")
        << QStringLiteral("locked.dat") << cannotRead + QString::fromLocal8Bit(strerror(EACCES));
}

void TestLoadBuffer::unreadableFilesSaySo()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The device is named by its absolute path; the other names are placed in the scratch folder.
    const QString chosen = QDir::isAbsolutePath(name) ? name : path(name);
    if (name == QLatin1String("folder.dat"))
        QVERIFY(QDir().mkdir(chosen));
    if (name == QLatin1String("fifo.dat"))
        QCOMPARE(mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    if (name == QLatin1String("locked.dat")) {
        // A privileged process can read a file whatever its permission bits say, so the overrides
        // are dropped first. Where that is impossible the row is skipped, as it would prove
        // nothing.
        if (!test::dropFilePermissionOverrides())
            QSKIP("permission bits cannot be made to bind for this process");
        // The contents are those of a good file, written while access is still open, so the
        // missing read permission is the only possible cause of the refusal.
        QVERIFY(writeAll(chosen, joined(workFile())));
        QVERIFY(QFile::setPermissions(chosen, QFile::WriteOwner));
    }
    reason = reason.arg(QDir::toNativeSeparators(chosen));

    Rig rig;
    rig.fillWork();
    const Snapshot before(rig);
    rig.dialog.nextPath = chosen;
    rig.commands.loadBuffer();
    rig.commands.loadConfig();
    QCOMPARE(rig.messenger.messages,
             (QList<Message>{{"Load", QStringLiteral("Data Not Loaded!\n") + reason},
                             {"Load", QStringLiteral("Configuration Not Loaded!\n") + reason}}));
    QCOMPARE(rig.log.size(), 2); // the messages alone
    // Whatever the reason, all these files end in the same fault; the text in the message is what
    // tells them apart.
    QCOMPARE(rig.commands.lastFailure().fault, Fault::CannotOpen);
    const QString difference = before.differenceFrom(rig);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// No application object is created, so code under test here must not depend on one or on its event
// loop.
QTEST_APPLESS_MAIN(TestLoadBuffer)
#include "tst_loadbuffer.moc"
