// scripts/check-texts over small trees of its own: each holds one user text
// handed to the window without tr(), in a spelling the script must see
// through (a call broken over lines, a widget made with its text, an undo
// caption, a header of texts), beside files whose literals are no user text
// or already go through tr().

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Files = QList<QPair<QString, QString>>; // path, contents

// Texts in order, and literals that are none of the user's.
Files orderlyTree()
{
    return {
        {"src/ui/Dialog.cpp",
         "void Dialog::build()\n"
         "{\n"
         "    setObjectName(QStringLiteral(\"DialogThing\"));\n"
         "    setWindowTitle(tr(\"Thing\"));\n"
         "    box->setToolTip(\n"
         "        tr(\"A long tooltip that \"\n"
         "           \"goes on\"));\n"
         "    box->setSuffix(QStringLiteral(\" \\u00B0\"));\n"
         "    box->setText(QStringLiteral(\"0\"));\n"
         "    grid->addWidget(new QLabel(QStringLiteral(\"<b>%1</b>\").arg(heading), this));\n"
         "    action->setToolTip(QStringLiteral(\"%1 (%2)\").arg(tip, keys));\n"
         "    // box->setText(QStringLiteral(\"Commented out\"));\n"
         "    /* label->setText(QStringLiteral(\"Nor this\")); */\n"
         "    settings.setValue(QStringLiteral(\"timeline/zoom\"), zoom);\n"
         "    Box = label(this, QStringLiteral(\"LabelBox\"), tr(\"Box\"), {1, 2, 3, 4});\n"
         "    zoom = button(tr(\"Zoom In\"), QStringLiteral(\"TimelineZoomIn\"), {keys}, tip);\n"
         "}\n"},
        {"src/controllers/Editing.cpp",
         "void Editing::add()\n"
         "{\n"
         "    const ChangeScope change(changes_, QCoreApplication::translate(\"Editing\", "
         "\"Add\"));\n"
         "    view_.setText(Box::Channels, i, defaultChannelLabel(i));\n"
         "}\n"},
        {"src/files/FileTexts.h",
         "inline QString saved()\n{\n"
         "    return QCoreApplication::translate(\"FileTexts\", \"Data Saved!\");\n}\n"
         "inline QString pair(const QString &a, const QString &b)\n{\n"
         "    return QStringLiteral(\"%1 (%2)\").arg(a, b);\n}\n"},
        // The command line's output and the program's start are not looked at.
        {"src/cli/Main.cpp", "console.setText(QStringLiteral(\"done\"));\n"},
    };
}

// What one run of the script gave. The default exit code of -1 stands for a run that did not come
// about; as the tests compare with 0 or 1, such a run fails them.
struct Run {
    int exitCode = -1;
    QString output;
};

// Writes the files into a fresh temporary folder, hands that folder to the script as its only
// argument and waits for it to end.
Run checkTexts(const Files &files)
{
    // Declared before the process, so it is destroyed after it: the folder is still there for as
    // long as the script can run.
    QTemporaryDir tree;
    if (!tree.isValid())
        return {};
    // Each QFile is closed, and so flushed, at the end of its turn; the script started afterwards
    // finds whole files.
    for (const auto &[path, contents] : files) {
        const QString full = tree.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(contents.toUtf8());
    }
    QProcess script;
    // One stream for both channels, so a test finds the script's words whichever channel they were
    // printed to.
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(SERVO_TEST_SOURCE_DIR "/../scripts/check-texts"), {tree.path()});
    // False when the script could not be started as well as when it takes longer than a minute.
    if (!script.waitForFinished(60000))
        return {};
    return {script.exitCode(), QString::fromUtf8(script.readAll())};
}

} // namespace

class TestCheckTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ground for the rows below: only if the orderly files pass by themselves can a single
    // finding there be put down to the row's own file.
    void orderlyTreePasses()
    {
        const Run run = checkTexts(orderlyTree());
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains("every user text goes through tr()"), qPrintable(run.output));
    }

    void untranslatedTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("contents");
        // The line is the one where the call starts, and a line break with its indentation is
        // expected as one space. The report leaves out whatever the call is made on, as in
        // `plot_->`.
        QTest::addColumn<QString>("report"); // FILE:LINE: and the start of the call

        QTest::newRow("window title")
            << "src/ui/Window.cpp"
            << "\nsetWindowTitle(QStringLiteral(\"Sequence Timeline\"));\n"
            << "src/ui/Window.cpp:2: setWindowTitle(QStringLiteral(\"Sequence Timeline\"";
        QTest::newRow("tooltip broken over lines")
            << "src/ui/Window.cpp"
            << "void f()\n{\n    plot_->setToolTip(QStringLiteral(\n        \"Click a step\"\n"
               "        \" to select it\"));\n}\n"
            << "src/ui/Window.cpp:3: setToolTip(QStringLiteral( \"Click a step\"";
        // The words around %1 make this a text; the orderly tree's "%1 (%2)" has none and passes.
        QTest::newRow("accessible name with an argument")
            << "src/ui/Dialog.cpp"
            << "box->setAccessibleName(QStringLiteral(\"Channel %1 label\").arg(i));\n"
            << "src/ui/Dialog.cpp:1: setAccessibleName(QStringLiteral(\"Channel %1 label\"";
        QTest::newRow("plain literal to a setter") << "src/ui/Dialog.cpp"
                                                   << "label->setText(\"Max Value\");\n"
                                                   << "src/ui/Dialog.cpp:1: setText(\"Max Value\"";
        QTest::newRow("button made with its caption")
            << "src/ui/Dialog.cpp"
            << "\n\nok = new QPushButton(QStringLiteral(\"OK\"), this);\n"
            << "src/ui/Dialog.cpp:3: QPushButton(QStringLiteral(\"OK\"";
        // The first literal is an object name and no fault; the caption after it is. The orderly
        // tree makes the same call with tr() around the caption.
        QTest::newRow("caption to a builder, after the object name")
            << "src/ui/Dialog.cpp"
            << "LabelMax = label(FrameConstrain, QStringLiteral(\"LabelMax\"), "
               "QStringLiteral(\"Max "
               "Value\"),\n                 {62, 18, 90, 18});\n"
            << "src/ui/Dialog.cpp:1: label(FrameConstrain, QStringLiteral(\"LabelMax\"), "
               "QStringLiteral(\"Max Value\"";
        QTest::newRow("message box button")
            << "src/ui/Seams.cpp"
            << "button = box.addButton(QStringLiteral(\"Discard\"), "
               "QMessageBox::DestructiveRole);\n"
            << "src/ui/Seams.cpp:1: addButton(QStringLiteral(\"Discard\"";
        // A title that goes through tr() does not excuse the message beside it.
        QTest::newRow("static message box")
            << "src/ui/Dialog.cpp"
            << "QMessageBox::warning(this, tr(\"Save\"),\n    QStringLiteral(\"Not saved\"));\n"
            << "src/ui/Dialog.cpp:1: QMessageBox::warning(this, tr(\"Save\"), QStringLiteral(\"Not "
               "saved\"";
        // This path is also in the orderly tree, so the row's file replaces the one there.
        QTest::newRow("undo caption of a change")
            << "src/controllers/Editing.cpp"
            << "void Editing::cut()\n{\n    const ChangeScope change(changes_,\n"
               "                             QStringLiteral(\"Cut\"));\n}\n"
            << "src/controllers/Editing.cpp:3: ChangeScope change(changes_, QStringLiteral(\"Cut\"";
        QTest::newRow("undo command's own text")
            << "src/audio/Undo.cpp"
            << "    setText(QStringLiteral(\"Move Marker\"));\n"
            << "src/audio/Undo.cpp:1: setText(QStringLiteral(\"Move Marker\"";
        QTest::newRow("message of the seams")
            << "src/edits/Interpolation.cpp"
            << "window_.inform(QStringLiteral(\"Note\"), stepTimeTooShortMessage());\n"
            << "src/edits/Interpolation.cpp:1: inform(QStringLiteral(\"Note\"";
        QTest::newRow("header of texts")
            << "src/link/LinkTexts.h"
            << "inline QString noDevice()\n{\n    return QStringLiteral(\"no device\");\n}\n"
            << "src/link/LinkTexts.h:3: QStringLiteral(\"no device\"";
        QTest::newRow("the main window's menu")
            << "src/ui/Form1Menus.cpp"
            << "menuBar()->addMenu(QStringLiteral(\"File\"));\n"
            << "src/ui/Form1Menus.cpp:1: addMenu(QStringLiteral(\"File\"";
        QTest::newRow("a presenter's button")
            << "src/ui/FilePresenter.cpp"
            << "button->setText(QStringLiteral(\"Save\"));\n"
            << "src/ui/FilePresenter.cpp:1: setText(QStringLiteral(\"Save\"";
        // A degree sign alone passes as a suffix in the orderly tree; with words before it the
        // literal is a text.
        QTest::newRow("a text with a degree sign")
            << "src/ui/Window.cpp"
            << "speed_->setAccessibleName(QStringLiteral(\"Servo speed (s / 60\\u00B0)\"));\n"
            << "src/ui/Window.cpp:1: setAccessibleName(QStringLiteral(\"Servo speed";
    }

    // Each tree is the orderly one with the row's file added (or put in place
    // of one of the same path); the script names the text and fails.
    void untranslatedTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, contents);
        QFETCH(QString, report);

        Files files = orderlyTree();
        // Rows for src/ui/Dialog.cpp therefore run without the orderly dialog, while the others
        // keep it beside their own file.
        files.removeIf([&](const auto &file) { return file.first == path; });
        files.append(qMakePair(path, contents));
        const Run run = checkTexts(files);
        QCOMPARE(run.exitCode, 1);
        // The report is only the start of a finding, so what follows it is left open. The count
        // after it takes each ".cpp:" or ".h:" in the output as one finding.
        QVERIFY2(run.output.contains(report), qPrintable(run.output));
        // Only that one text: the orderly files raise nothing.
        QCOMPARE(
            run.output.count(QStringLiteral(".cpp:")) + run.output.count(QStringLiteral(".h:")), 1);
    }
};

// No window is made, so a core application is enough, and the test runs without a display.
QTEST_GUILESS_MAIN(TestCheckTexts)
#include "tst_checktexts.moc"
