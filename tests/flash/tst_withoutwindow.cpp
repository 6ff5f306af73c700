// The logic library on its own, as a program without a window runs it: a
// QCoreApplication, no widgets linked. A buffer file is loaded through the
// file commands, programmed into the virtual board and read back through the
// flash operations, and saved again: the new file is the old one, byte for
// byte, and the board holds what the file held.

#include "support/FakeFilesView.h"
#include "support/FlashRig.h"
#include "support/RecordingSeams.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef SERVO_HAVE_BOARD_SIM

#include "files/FileCommands.h"
#include "files/FileFormat.h"

using namespace seq;
using namespace seq::test;

class TestWithoutWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noGuiApplication() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }

    void fileToBoardAndBack()
    {
        FlashRig rig;
        QVERIFY(rig.start());
        QStringList log;
        FakeFilesView filesView{rig.messenger, log};
        FakeFileDialog dialog;
        FileCommands files{rig.d.store, rig.d.config,  rig.d.counters, rig.list,
                           filesView,   rig.messenger, dialog};

        // A file of three sequences, written by the program's own writer.
        Declaration source;
        fillStore(source, rig.list, {5, 0, 300 - 256, 0, 1});
        source.config.ChannelLabel[3] = QStringLiteral("Elbow, left");
        source.config.SequenceName[2] = QStringLiteral("Wave");
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.dat"));
        {
            QFile file(original);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files::writeBufferFile(*files::BufferData::from(source.config, source.store))
                           .value());
        }
        rig.list.clear();

        dialog.nextPath = original;
        files.loadBuffer();
        rig.ops.CommandFlash();
        // The board stores the image once its last byte has arrived.
        QTRY_COMPARE(rig.board().flash(), flashOfStore(source));

        // Nothing of the store survives but what the board gives back.
        rig.list.clearAll();
        rig.ops.CommandRead();

        const QString copy = dir.filePath(QStringLiteral("copy.dat"));
        dialog.nextPath = copy;
        files.saveBuffer();

        QCOMPARE(rig.messenger.texts(),
                 (QStringList{"Data Loaded!", "Data Flash Erased", "Data Flash Programmed!",
                              "Data Flash Read!", "Data Saved!"}));
        QFile a(original), b(copy);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }
};

#else

class TestWithoutWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void skipped() { QSKIP("built without the virtual board"); }
};

#endif

QTEST_GUILESS_MAIN(TestWithoutWindow)
#include "tst_withoutwindow.moc"
