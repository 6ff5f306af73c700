// The step list's range edits without the window: which rows go where, what
// is selected after, the store following the list, the clipboard's two
// forms, and the refusals that change nothing.

#include "controllers/StepRangeEditing.h"
#include "data/RowText.h"
#include "data/SequenceData.h"
#include "data/StepListModel.h"
#include "edits/StepClipboard.h"
#include "support/ChannelFakes.h"
#include "support/MemoryClipboard.h"
#include "support/RowList.h"
#include "support/StepRows.h"

#include <QTest>

using namespace seq;
using seq::test::expandIds;
using seq::test::ParsedRow;
using seq::test::parseRow;

namespace {

// The captions of the outermost scopes, as the history would name its steps.
class RecordingChanges : public WorkChanges {
public:
    // Nested scopes raise the depth without adding a caption, so a command that opens further
    // scopes inside its own still counts as one entry. The tests rely on this to show that one
    // command makes one history step.
    void aboutToChange(const QString &what) override
    {
        if (depth_++ == 0)
            captions << what;
    }
    // Has to pair with aboutToChange(): with one call missing the depth would stay above 0, and
    // the caption of the next command would not be recorded.
    void changed() override { --depth_; }

    QStringList captions;

private:
    int depth_ = 0;
};

// Sequence 0 with `rows` prepared steps in the list (see StepRows.h: step s
// lasts 100 + s ms), rows first .. last selected around `current`.
struct Rig {
    // Members are initialised from top to bottom, so the list comes after the declaration it is
    // built on, and the editing comes last because it takes the ones above it.
    Declaration d;
    test::FakeChannelPanel view;
    test::RowList list{d.store, d.edit};
    test::MemoryClipboard clipboard;
    RecordingChanges changes;
    StepRangeEditing editing{d.store, list, view, clipboard, changes};

    // The -1 defaults stand for no selection. The range is inclusive at both ends: Rig(6, 1, 3, 2)
    // selects three of six rows, with row 2 as the current one.
    explicit Rig(int rows, int first = -1, int last = -1, int current = -1)
    {
        test::fillSequence(d, 0, rows);
        // The source of the pasted steps. Its durations start at 500 ms, while even a list of 256
        // prepared rows ends at 355 ms, so a row's duration tells which sequence it came from.
        test::fillSequence(d, 2, 3, 500);
        OffsetCalc(d.store);
        list.reloadShownSequence();
        // The rows must be in the list before a range of them can be selected.
        list.setSelectedRange(first, last, current);
        // Lowered at the very end of the setup, so that a raised flag comes from the command under
        // test.
        d.store.SequencesChanged = false;
    }

    // Rows are recognised by their duration and not by their index: counted from 100 ms, a row of
    // 103 ms is step 3 wherever it has moved to.
    QStringList ids(int firstMs = 100) const { return test::rowIds(list, firstMs); }

    // The buffer and the store hold what the list shows.
    void checkStored()
    {
        // The count goes first because the loop below stops at the list's last row and would not
        // notice further steps in the store. A failing QCOMPARE returns from this function, not
        // from the test that called it.
        QCOMPARE(int(d.store.StepCount[0]), list.rowCount());
        for (int i = 0; i < list.rowCount(); ++i) {
            const ParsedRow row = parseRow(list.rowText(i));
            // A duration is held three times, in the row's text, in the edit buffer and in the
            // store, and an edit has to carry it along in each.
            QCOMPARE(d.edit.EditBuffer[i][kTimeRow], row.durationMs);
            QCOMPARE(int(d.store.Sequences[0].StepTime[i]), row.durationMs);
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(int(d.store.Sequences[0].position(c, i)), row.positions[c]);
        }
        // The caption counts 14 bytes for each step of both prepared sequences; the 3 are the
        // steps of sequence 2. Six rows less two deleted give 14 * (4 + 3) = 98.
        QCOMPARE(view.byteCaption, bytesText(14LL * (list.rowCount() + 3)));
    }
};

using Command = void (StepRangeEditing::*)();

// Reads the expected steps from the store and not from the list, as a second source to compare
// with. Nothing is checked here: first + count must stay within the steps that sequence holds.
QList<ClipboardStep> preparedSteps(const Declaration &d, int sequence, int first, int count)
{
    QList<ClipboardStep> steps;
    for (int s = first; s < first + count; ++s) {
        ClipboardStep step;
        for (int c = 0; c < kChannels; ++c)
            step.positions[c] = d.store.Sequences[sequence].position(c, s);
        step.durationMs = d.store.Sequences[sequence].StepTime[s];
        steps << step;
    }
    return steps;
}

} // namespace

// Lets a test table carry the member function pointer as a column. The macro specialises a
// template of Qt, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)

class TestStepRangeEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rangeEdits_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QList<int>>("selection"); // first, last, current
        // Step numbers from top to bottom, with a dash for a run: "0-2,4,5" is the list without
        // step 3, and a number that appears twice is a duplicated row.
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectionAfter");
        QTest::addColumn<QString>("caption"); // empty: nothing changes

        // Pointers to the commands, so that one test body can run each of them.
        const Command del = &StepRangeEditing::deleteRows;
        const Command cut = &StepRangeEditing::cut;
        const Command dup = &StepRangeEditing::duplicate;
        const Command up = &StepRangeEditing::moveUp;
        const Command down = &StepRangeEditing::moveDown;
        using L = QList<int>;
        const L none{-1, -1, -1};

        // The selection goes to the row that moves into the first deleted place: steps 0 and 1 go,
        // and index 0 now holds step 2.
        QTest::newRow("delete at the start")
            << del << L{0, 1, 1} << "2-5" << L{0, 0, 0} << "Delete";
        QTest::newRow("delete in the middle")
            << del << L{2, 3, 2} << "0,1,4,5" << L{2, 2, 2} << "Delete";
        // No row follows the deleted ones, so the selection falls back to the new last row: index
        // 4 no longer exists, index 3 does.
        QTest::newRow("delete at the end") << del << L{4, 5, 4} << "0-3" << L{3, 3, 3} << "Delete";
        QTest::newRow("delete one row") << del << L{3, 3, 3} << "0-2,4,5" << L{3, 3, 3} << "Delete";
        // An emptied list has no row to fall back to, so range and current row both become -1. It
        // is still a change with a caption.
        QTest::newRow("delete every row") << del << L{0, 5, 0} << "" << none << "Delete";
        QTest::newRow("delete, none selected") << del << none << "0-5" << none << "";
        QTest::newRow("cut in the middle") << cut << L{1, 2, 2} << "0,3-5" << L{1, 1, 1} << "Cut";
        QTest::newRow("cut, none selected") << cut << none << "0-5" << none << "";
        // The copies go directly below the range and become the selection. The current row is the
        // last copy, here 3, although the first row of the range was current before.
        QTest::newRow("duplicate at the start")
            << dup << L{0, 1, 0} << "0,1,0,1,2-5" << L{2, 3, 3} << "Duplicate";
        QTest::newRow("duplicate in the middle")
            << dup << L{2, 4, 3} << "0-4,2-4,5" << L{5, 7, 7} << "Duplicate";
        QTest::newRow("duplicate the last row")
            << dup << L{5, 5, 5} << "0-5,5" << L{6, 6, 6} << "Duplicate";
        QTest::newRow("duplicate, none selected") << dup << none << "0-5" << none << "";
        // Step 1 drops below the moved pair. The range and the current row both go up by one, so
        // the same step stays current: index 3 becomes 2.
        QTest::newRow("move up in the middle")
            << up << L{2, 3, 3} << "0,2,3,1,4,5" << L{1, 2, 2} << "Move Up";
        QTest::newRow("move up to the top")
            << up << L{1, 2, 1} << "1,2,0,3-5" << L{0, 1, 0} << "Move Up";
        // With no row above the range the command opens no scope, which is why the caption is
        // empty and the selection stays.
        QTest::newRow("move up at the top") << up << L{0, 1, 1} << "0-5" << L{0, 1, 1} << "";
        QTest::newRow("move up, every row") << up << L{0, 5, 2} << "0-5" << L{0, 5, 2} << "";
        // The one row below, step 4, changes sides with the block of three, and the current row
        // stays the first of the block.
        QTest::newRow("move down in the middle")
            << down << L{1, 3, 1} << "0,4,1-3,5" << L{2, 4, 2} << "Move Down";
        QTest::newRow("move down to the bottom")
            << down << L{4, 4, 4} << "0-3,5,4" << L{5, 5, 5} << "Move Down";
        QTest::newRow("move down at the bottom") << down << L{4, 5, 5} << "0-5" << L{4, 5, 5} << "";
        QTest::newRow("move down, none selected") << down << none << "0-5" << none << "";
    }
    void rangeEdits()
    {
        QFETCH(Command, command);
        QFETCH(QList<int>, selection);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectionAfter);
        QFETCH(QString, caption);
        Rig rig(6, selection[0], selection[1], selection[2]);

        (rig.editing.*command)();

        QCOMPARE(rig.ids(), expandIds(order));
        // The extra parentheses keep the comma inside the braces from being read as a separator of
        // macro arguments.
        QCOMPARE(rig.list.selectedRange(), (StepRange{selectionAfter[0], selectionAfter[1]}));
        QCOMPARE(rig.list.selectedIndex(), selectionAfter[2]);
        // Compares the whole list of captions, so a second scope beside the expected one fails as
        // well.
        QCOMPARE(rig.changes.captions, caption.isEmpty() ? QStringList() : QStringList{caption});
        QCOMPARE(bool(rig.d.store.SequencesChanged), !caption.isEmpty());
        QVERIFY(rig.view.messages.isEmpty());
        // Where nothing changes, the store's count must still be 6. The panel's texts are compared
        // after real changes, where a command has to write them.
        if (caption.isEmpty()) {
            QCOMPARE(int(rig.d.store.StepCount[0]), 6);
            return;
        }
        rig.checkStored();
        // With no current row left, as after deleting every row, the label has to be the cleared
        // one and not a text for step -1.
        QCOMPARE(rig.view.stepLabel,
                 selectionAfter[2] < 0 ? stepLabelCleared() : stepLabelText(selectionAfter[2]));
        QCOMPARE(rig.view.offsetCaption, QStringLiteral("OffSet Seq. 0"));
    }

    void copyPutsBothFormsAndChangesNothing()
    {
        Rig rig(6, 1, 3, 2);
        const QStringList rows = rig.list.rows();
        // Rows 1 to 3 are three steps. They are read before the command runs, so the later cut
        // cannot alter what is expected.
        const QList<ClipboardStep> copied = preparedSteps(rig.d, 0, 1, 3);

        rig.editing.copy();

        // The type is spelled out here instead of calling stepsMimeType(), so a changed name fails
        // the test.
        QCOMPARE(rig.clipboard.mimeType, QStringLiteral("application/x-servo-sequencer-steps"));
        QCOMPARE(stepsFromBytes(rig.clipboard.bytes), copied);
        QCOMPARE(stepsFromText(rig.clipboard.plainText).steps, copied);
        // Step 1 of sequence 0: channel c at position 21 + c, 101 ms.
        const QStringList lines = rig.clipboard.plainText.split('\n');
        // Three steps give four parts, because the last line ends with a newline too and leaves an
        // empty part behind it.
        QCOMPARE(lines.size(), 4);
        // An angle is half the distance from the centre 128: channel 0 at 21 gives (21 - 128) / 2
        // = -53.5, channel 11 at 32 gives -48. The last field is the duration.
        QCOMPARE(lines[0], QStringLiteral("-53.5\t-53\t-52.5\t-52\t-51.5\t-51\t-50.5\t-50\t-49.5"
                                          "\t-49\t-48.5\t-48\t101"));
        QVERIFY(lines[3].isEmpty());
        QCOMPARE(rig.list.rows(), rows);
        QCOMPARE(rig.list.selectedRange(), (StepRange{1, 3}));
        QCOMPARE(rig.list.selectedIndex(), 2);
        QVERIFY(rig.changes.captions.isEmpty());
        QVERIFY(!rig.d.store.SequencesChanged);

        // Cut copies the same way before it deletes.
        rig.clipboard.setText(QString());
        rig.editing.cut();
        // The clipboard was emptied just before, so both forms must have been written by the cut
        // itself.
        QCOMPARE(stepsFromBytes(rig.clipboard.bytes), copied);
        QCOMPARE(stepsFromText(rig.clipboard.plainText).steps, copied);
        QCOMPARE(rig.ids(), expandIds("0,4,5"));
    }

    void copyWithNoneSelectedLeavesTheClipboard()
    {
        Rig rig(3);
        rig.clipboard.setText(QStringLiteral("kept"));
        rig.editing.copy();
        rig.editing.cut();
        QCOMPARE(rig.clipboard.plainText, QStringLiteral("kept"));
        // The text alone would not reveal a write of the same content. The count stays 0 although
        // the test set the text, so it stands for the writes of the commands.
        QCOMPARE(rig.clipboard.writes, 0);
    }

    // In the order column "P" marks a pasted row. Three steps are pasted in each case, and
    // afterwards they are the selection with the last of them current.
    void paste_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QString>("form"); // "own", "text", "sheet"
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("selectionAfter");
        using L = QList<int>;

        QTest::newRow("none selected: at the top") << 4 << L{-1, -1, -1} << "own"
                                                   << "P,P,P,0-3" << L{0, 2, 2};
        QTest::newRow("after the current row") << 4 << L{1, 1, 1} << "own"
                                               << "0,1,P,P,P,2,3" << L{2, 4, 4};
        // Paste neither replaces the selected range nor goes below its end: with rows 0 to 2
        // selected and row 1 current, the steps arrive at index 2.
        QTest::newRow("after the current row, not the range") << 4 << L{0, 2, 1} << "own"
                                                              << "0,1,P,P,P,2,3" << L{2, 4, 4};
        QTest::newRow("after the last row") << 4 << L{3, 3, 3} << "own"
                                            << "0-3,P,P,P" << L{4, 6, 6};
        QTest::newRow("into an empty list") << 0 << L{-1, -1, -1} << "own"
                                            << "P,P,P" << L{0, 2, 2};
        QTest::newRow("the plain text form") << 4 << L{1, 1, 1} << "text"
                                             << "0,1,P,P,P,2,3" << L{2, 4, 4};
        QTest::newRow("a spreadsheet's lines") << 4 << L{1, 1, 1} << "sheet"
                                               << "0,1,P,P,P,2,3" << L{2, 4, 4};
    }
    void paste()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selection);
        QFETCH(QString, form);
        QFETCH(QString, order);
        QFETCH(QList<int>, selectionAfter);
        Rig rig(rows, selection[0], selection[1], selection[2]);
        // Steps 0 .. 2 of sequence 2, which last 500 .. 502 ms.
        const QList<ClipboardStep> steps = preparedSteps(rig.d, 2, 0, 3);
        const ClipboardForms forms = clipboardForms(steps);
        // The plain text beside the own form is no step at all, so the paste can succeed only by
        // taking the own form first.
        if (form == "own") {
            rig.clipboard.setContent(forms.mimeType, forms.ownForm, QStringLiteral("not steps"));
        } else if (form == "text") {
            rig.clipboard.setText(forms.text);
        } else {
            // Semicolons and decimal commas, CR LF, an empty row at the end.
            QString sheet = forms.text;
            // Turns a line such as "-53.5\t-53" into "-53,5;-53". The comma is then a decimal
            // sign, so the reader must not split fields at it here.
            sheet.replace('\t', ';').replace('.', ',').replace("\n", "\r\n");
            rig.clipboard.setText(sheet + ";;;\r\n");
        }

        rig.editing.paste();

        // Pasted rows are found by their duration of 500 ms or more and renamed to "P"; the
        // prepared rows keep their step numbers.
        QStringList expected = expandIds(order);
        QStringList ids = rig.ids();
        for (int i = 0; i < ids.size(); ++i) {
            const int ms = parseRow(rig.list.rowText(i)).durationMs;
            if (ms >= 500)
                ids[i] = QStringLiteral("P");
        }
        QCOMPARE(ids, expected);
        QCOMPARE(rig.list.selectedRange(), (StepRange{selectionAfter[0], selectionAfter[1]}));
        QCOMPARE(rig.list.selectedIndex(), selectionAfter[2]);
        // Exactly the steps copied, in their order, as rows a load writes.
        for (int k = 0; k < 3; ++k) {
            std::array<int, kChannels> positions{};
            for (int c = 0; c < kChannels; ++c)
                positions[c] = steps[k].positions[c];
            // Compares the full text, so a pasted row must also have the spacing and suffixes of a
            // loaded row, not just the right values.
            QCOMPARE(rig.list.rowText(selectionAfter[0] + k),
                     loadedRow(positions, steps[k].durationMs));
        }
        // Three rows come in under a single caption, so one undo step covers the paste.
        QCOMPARE(rig.changes.captions, QStringList{"Paste"});
        QVERIFY(rig.d.store.SequencesChanged);
        QVERIFY(rig.view.messages.isEmpty());
        rig.checkStored();
        QCOMPARE(rig.view.stepLabel, stepLabelText(selectionAfter[2]));
    }

    void refusedPasteChangesNothing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("ownForm"); // the clipboard's own form, "" for none
        const QString three = stepsToText(QList<ClipboardStep>(3));
        const QByteArray none;
        // 254 rows and 3 more would make 257, one past the limit.
        QTest::newRow("past 256 rows") << 254 << three << listFullMessage() << none;
        // Refused on the count, before a line of it is read.
        QTest::newRow("a million valid lines")
            << 4 << stepsToText(QList<ClipboardStep>(1)).repeated(1000000) << listFullMessage()
            << none;
        // Seven lines on top of 250 rows make 257. The list being full is reported ahead of the
        // line that cannot be read, so counting comes before parsing.
        QTest::newRow("past 256 rows, a line that is no step among them")
            << 250 << three + "hello\n" + three << listFullMessage() << none;
        // The own form holds 57 steps, 200 + 57 = 257, while the three steps of the text would
        // fit. A refused own form must not fall back to the text.
        QTest::newRow("own form past 256 rows")
            << 200 << three << listFullMessage() << stepsToBytes(QList<ClipboardStep>(57));
        QTest::newRow("a full list")
            << 256 << stepsToText(QList<ClipboardStep>(1)) << listFullMessage() << none;
        QTest::newRow("not steps on line 2") << 4 << three.section('\n', 0, 0) + "\nhello\n" + three
                                             << "Line 2 is not a step: it has 1 field, a step has "
                                                "13 (twelve angles and a duration)."
                                             << none;
        QTest::newRow("an empty clipboard") << 4 << ""
                                            << "The clipboard holds no steps." << none;
        QTest::newRow("only blanks") << 4 << " \r\n\t\n"
                                     << "The clipboard holds no steps." << none;
    }
    void refusedPasteChangesNothing()
    {
        QFETCH(int, rows);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QByteArray, ownForm);
        Rig rig(rows, 1, 1, 1);
        const QStringList before = rig.list.rows();
        if (ownForm.isEmpty())
            rig.clipboard.setText(text);
        else
            rig.clipboard.setContent(stepsMimeType(), ownForm, text);

        rig.editing.paste();

        // Exactly one message, so a refusal is not reported twice.
        QCOMPARE(rig.view.messages, QStringList{"Program: " + message});
        QCOMPARE(rig.list.rows(), before);
        QCOMPARE(rig.list.selectedIndex(), 1);
        QVERIFY(rig.changes.captions.isEmpty());
        QVERIFY(!rig.d.store.SequencesChanged);
        QCOMPARE(int(rig.d.store.StepCount[0]), rows);
    }

    void aPasteMayFillTheListExactly()
    {
        // 253 rows leave room for exactly three: 256 is allowed, 257 is not. The current row is
        // the last one, so the steps are appended.
        Rig rig(253, 252, 252, 252);
        rig.clipboard.setText(stepsToText(QList<ClipboardStep>(3)));
        rig.editing.paste();
        QCOMPARE(rig.list.rowCount(), 256);
        QVERIFY(rig.view.messages.isEmpty());
        QCOMPARE(int(rig.d.store.StepCount[0]), 256);
    }

    void blankLinesAtTheEndTakeNoRoom_data()
    {
        QTest::addColumn<QString>("text");
        const QString three = stepsToText(QList<ClipboardStep>(3));
        QTest::newRow("LF") << three;
        QTest::newRow("CR LF") << QString(three).replace("\n", "\r\n");
        QTest::newRow("CR") << QString(three).replace("\n", "\r");
        // Takes off the final newline; the third step still has to count as a line.
        QTest::newRow("no end to the last line") << three.chopped(1);
        QTest::newRow("a million empty lines after")
            << three + QStringLiteral("\r\n").repeated(1000000);
        // Lines that hold nothing but separators or blanks count as empty, whichever separator
        // they use.
        QTest::newRow("a spreadsheet's empty rows after") << three + "\t\t\n;;\n,,\n  ";
    }

    // Only the lines up to the last step count against the room left.
    void blankLinesAtTheEndTakeNoRoom()
    {
        QFETCH(QString, text);
        // There is no spare room in this list: a single blank line counted as a step would make
        // 257 rows and a refusal.
        Rig rig(253, 252, 252, 252);
        rig.clipboard.setText(text);
        rig.editing.paste();
        QCOMPARE(rig.view.messages, QStringList());
        QCOMPARE(rig.list.rowCount(), 256);
    }

    void aDuplicatePastTheLimitIsRefused()
    {
        // Rows 0 to 99 are 100 rows, and 200 + 100 is past 256. The duplicate is refused as a
        // whole and not cut off at the limit.
        Rig rig(200, 0, 99, 0);
        rig.editing.duplicate();
        QCOMPARE(rig.view.messages, QStringList{"Program: " + listFullMessage()});
        QCOMPARE(rig.list.rowCount(), 200);
        QVERIFY(!rig.d.store.SequencesChanged);
    }

    // As with a drag: a row's marker goes with the row, the break flags stay
    // with the step numbers, and rows that come in bring no marker.
    void breakMarksTravelWithTheirRows_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("markedAfter");
        QTest::addColumn<int>("rowsAfter");
        using L = QList<int>;
        // The marker starts on row 2. Moving rows 1 and 2 down takes it to 3, moving rows 2 and 3
        // up takes it to 1.
        QTest::newRow("move down") << Command(&StepRangeEditing::moveDown) << L{1, 2, 1} << 3 << 6;
        QTest::newRow("move up") << Command(&StepRangeEditing::moveUp) << L{2, 3, 2} << 1 << 6;
        QTest::newRow("delete before")
            << Command(&StepRangeEditing::deleteRows) << L{0, 0, 0} << 1 << 5;
        // The originals stay at 0 to 2 and keep the marker on row 2. The copies at 3 to 5 come
        // without one, though one of them is a copy of the marked row.
        QTest::newRow("duplicate") << Command(&StepRangeEditing::duplicate) << L{0, 2, 2} << 2 << 9;
    }
    void breakMarksTravelWithTheirRows()
    {
        QFETCH(Command, command);
        QFETCH(QList<int>, selection);
        QFETCH(int, markedAfter);
        QFETCH(int, rowsAfter);
        Rig rig(6);
        rig.list.setRowText(2, rig.list.rowText(2) + breakMarker());
        // The break is set in both places, as the marker in the row's text and as the flag in the
        // buffer, because the two behave differently when rows move.
        rig.d.edit.EditBuffer[2][kBreakRow] = 1;
        rig.list.setSelectedRange(selection[0], selection[1], selection[2]);

        (rig.editing.*command)();

        QCOMPARE(rig.list.rowCount(), rowsAfter);
        for (int i = 0; i < rowsAfter; ++i) {
            QCOMPARE(rig.list.rowText(i).endsWith(breakMarker()), i == markedAfter);
            // The flag remains at index 2 even where the marker has gone to another row.
            QCOMPARE(rig.d.edit.EditBuffer[i][kBreakRow], i == 2 ? 1 : 0);
        }
        // 102 ms is the duration of step 2, so the marker is still on the row it was put on.
        QCOMPARE(parseRow(rig.list.rowText(markedAfter)).durationMs, 102);
    }

    // Copy, then paste into another sequence's list: the same steps.
    void copyIntoAnotherSequence()
    {
        Rig rig(6, 1, 3, 3);
        rig.editing.copy();
        // Clearing the list leaves sequence 0 in the store, which serves as the expected value
        // below. With no row selected, the paste goes to the top.
        rig.list.clear();
        rig.d.store.CurrentSequence = 4;
        rig.editing.paste();
        // The pasted rows last 101 to 103 ms, so they carry the numbers of their source steps.
        QCOMPARE(rig.ids(), expandIds("1-3"));
        QCOMPARE(preparedSteps(rig.d, 4, 0, 3), preparedSteps(rig.d, 0, 1, 3));
        QCOMPARE(int(rig.d.store.StepCount[4]), 3);
    }
};

QTEST_MAIN(TestStepRangeEditing)
#include "tst_steprangeediting.moc"
