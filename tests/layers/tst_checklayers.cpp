// scripts/check-layers over small trees of its own: each tree holds one
// include of a kind the script must see through (an angle include, a path
// relative to the including file, a header of another ending) or a folder
// without a floor, beside files that are in order.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Files = QList<QPair<QString, QString>>; // path, contents

// A tree in order: every include runs downwards.
Files orderlyTree()
{
    // Quoted paths start at src/ ("timing/Clock.h"), at tools/ ("board-sim/Board.h") or at the
    // including file ("Local.hpp", "../link/Link.h"). The refusal rows add files to this tree, so
    // it must stay free of faults itself.
    return {
        {"src/timing/Clock.h", "#pragma once\n"},
        {"src/data/Store.h", "#pragma once\n#include \"timing/Clock.h\"\n#include <QObject>\n"},
        {"src/link/Link.h", "#pragma once\n#include <data/Store.h>\n#include \"Local.hpp\"\n"},
        {"src/link/Local.hpp", "#pragma once\n"},
        {"src/ui/Window.cpp", "#include \"../link/Link.h\"\n#include <QtWidgets/QWidget>\n"},
        {"src/cli/Main.cpp", "#include \"link/Link.h\"\n"},
        {"tools/board-sim/Board.h", "#pragma once\n#include \"timing/Clock.h\"\n"},
        {"tools/board-sim/window/View.h",
         "#include \"board-sim/Board.h\"\n#include \"link/Link.h\"\n"},
        {"tools/board-sim/main.cpp", "#include \"board-sim/window/View.h\"\n"},
    };
}

// An exitCode of -1 means the script gave no result. It matches neither the 0 nor the 1 the tests
// expect, so a failed setup can't pass for a verdict.
struct Run {
    int exitCode = -1;
    QString output;
};

// Writes the files into a temporary folder, runs the script on it and returns its exit code and
// output. The folder is removed on return, so the result holds nothing that points into it.
Run checkLayers(const Files &files)
{
    QTemporaryDir tree;
    if (!tree.isValid())
        return {};
    for (const auto &[path, contents] : files) {
        const QString full = tree.filePath(path);
        // QFile creates no folders, so the parents must exist before the open.
        QDir().mkpath(QFileInfo(full).path());
        // Declared inside the loop so that each file is flushed and closed before the script reads
        // the tree.
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(contents.toUtf8());
    }
    QProcess script;
    // Messages on standard error land in the same output, so the tests find a report on either
    // channel.
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(SERVO_TEST_SOURCE_DIR "/../scripts/check-layers"), {tree.path()});
    // False both when the script could not start and when it ran past a minute.
    if (!script.waitForFinished(60000))
        return {};
    return {script.exitCode(), QString::fromUtf8(script.readAll())};
}

} // namespace

class TestCheckLayers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderlyTreePasses()
    {
        const Run run = checkLayers(orderlyTree());
        QCOMPARE(run.exitCode, 0);
        // The exit code alone would also be 0 for a script that looked at nothing.
        QVERIFY2(run.output.contains("every include runs downwards"), qPrintable(run.output));
    }

    void refusals_data()
    {
        // A flat list, two strings per file, so that a row can add more than one.
        QTest::addColumn<QStringList>("added"); // path, contents, path, contents...
        QTest::addColumn<QString>("report");

        QTest::newRow("angle include upwards")
            << QStringList{"src/data/Up.h", "#include <link/Link.h>\n"}
            << "src/data/Up.h:1: includes \"link/Link.h\": data is on floor 1, link on 2";
        // From src/link the path leads to src/ui/Window.cpp, while the report quotes it as
        // written.
        QTest::newRow("relative include upwards")
            << QStringList{"src/link/Up.cpp", "#include \"../ui/Window.cpp\"\n"}
            << "src/link/Up.cpp:1: includes \"../ui/Window.cpp\": link is on floor 2, ui on 6";
        QTest::newRow("include beside, then climbing")
            << QStringList{"src/timing/Up.h", "#include \"./../data/Store.h\"\n"}
            << "timing is on floor 0, data on 1";
        // Being level is not enough: 0 to 0 between two folders is refused, while Link.h may
        // include Local.hpp within its own folder.
        QTest::newRow("hpp into the same floor")
            << QStringList{"src/seams/Side.hpp", "#include \"timing/Clock.h\"\n"}
            << "src/seams/Side.hpp:1: includes \"timing/Clock.h\": seams is on floor 0, timing on "
               "0";
        QTest::newRow("inl upwards, indented and spaced")
            << QStringList{"src/data/Part.inl", "  #  include   \"link/Local.hpp\"\n"}
            << "src/data/Part.inl:1: includes \"link/Local.hpp\": data is on floor 1, link on 2";
        QTest::newRow("command line into the window")
            << QStringList{"src/cli/Show.cpp", "#include \"ui/Window.cpp\"\n"}
            << "the command line uses the logic floors only";
        // Nothing includes Thing.h; the folder's presence is enough for the refusal.
        QTest::newRow("a folder with no floor")
            << QStringList{"src/newthing/Thing.h", "#pragma once\n"}
            << "src/newthing: holds code but has no floor in scripts/check-layers";
        QTest::newRow("an include into a folder with no floor")
            << QStringList{"src/newthing/Thing.h", "#pragma once\n", "src/ui/Uses.cpp",
                           "#include <newthing/Thing.h>\n"}
            << "src/ui/Uses.cpp:1: includes \"newthing/Thing.h\": src/newthing has no floor";
        QTest::newRow("a file in src itself")
            << QStringList{"src/Loose.cpp", "\n"} << "src/Loose.cpp: stands in src/ itself";
        QTest::newRow("program into the board")
            << QStringList{"src/ui/Sim.cpp", "#include \"board-sim/Board.h\"\n"}
            << "src/ui/Sim.cpp:1: includes \"board-sim/Board.h\": src/ includes nothing of tools/";
        QTest::newRow("board into the logic")
            << QStringList{"tools/board-sim/Logic.cpp", "#include <link/Link.h>\n"}
            << "the virtual board includes nothing of src/ but floor 0";
        // The path resolves beside Up.cpp. main.cpp in the same folder does include the window in
        // the orderly tree, and that passes.
        QTest::newRow("board into its window")
            << QStringList{"tools/board-sim/Up.cpp", "#include \"window/View.h\"\n"}
            << "the virtual board includes nothing of its window";
        // Three steps up from tools/board-sim/window reach the root of the tree.
        QTest::newRow("board's window into the editor's window")
            << QStringList{"tools/board-sim/window/Dial.cpp",
                           "#include \"../../../src/ui/Window.cpp\"\n"}
            << "the board's window uses the logic floors only";
    }

    // Each tree is the orderly one with the row's files added; the script
    // names the fault and fails.
    void refusals()
    {
        QFETCH(QStringList, added);
        QFETCH(QString, report);

        Files files = orderlyTree();
        // Four strings give two files, at i = 0 and 2; a path without contents at the end would be
        // left out.
        for (qsizetype i = 0; i + 1 < added.size(); i += 2)
            files.append(qMakePair(added[i], added[i + 1]));
        const Run run = checkLayers(files);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(report), qPrintable(run.output));
    }

    // Qt's and the system's headers are none of the program's files, however
    // they are spelled, even where their names match a folder's.
    void foreignHeadersAreNotLookedAt()
    {
        Files files = orderlyTree();
        // timing is on floor 0, so data/nothere.h or ui/QtWidgets would be refused as upward
        // includes if the folder name alone decided. Neither file exists in the tree.
        files.append(
            qMakePair(QStringLiteral("src/timing/Sys.cpp"),
                      QStringLiteral("#include <data/nothere.h>\n#include \"ui/QtWidgets\"\n"
                                     "#include <SDL2/SDL.h>\n#include <sys/ioctl.h>\n")));
        const Run run = checkLayers(files);
        QCOMPARE(run.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestCheckLayers)
#include "tst_checklayers.moc"
