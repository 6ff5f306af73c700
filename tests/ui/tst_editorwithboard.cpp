// The editor against the virtual board running as its own program, as
// scripts/run starts them: the editor finds the board in the port folder under
// the entry the board names, opens it, and the board reports what the editor's
// controls send.

#include "support/RecordingSeams.h"
#include "support/TempRuntimeDir.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"

#include "link/PortMap.h"

#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <memory>

#include <csignal>

using namespace seq;

namespace {

constexpr int kWaitMs = 20000;
constexpr auto kLinkName = "editor-test-board";

} // namespace

class TestEditorWithBoard : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRuntimeDir> m_runtime;
    QString m_program;
    QProcess m_board;
    QString m_out;

    // Waits until the board has printed `text`.
    bool boardSays(const QString &text)
    {
        return QTest::qWaitFor([&] { return m_out.contains(text); }, kWaitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_runtime = std::make_unique<test::TempRuntimeDir>();
        QVERIFY(m_runtime->isValid());
        m_program = QStringLiteral(SERVO_TEST_BUILD_DIR "/../tools/board-sim/servo-board-sim");
        if (!QFileInfo(m_program).isExecutable())
            QSKIP("servo-board-sim is not built");
        connect(&m_board, &QProcess::readyReadStandardOutput, this,
                [this] { m_out += QString::fromLocal8Bit(m_board.readAllStandardOutput()); });
    }

    void cleanupTestCase()
    {
        if (m_board.state() != QProcess::NotRunning) {
            m_board.kill();
            m_board.waitForFinished();
        }
    }

    void editorDrivesTheBoardProgram()
    {
        m_board.start(m_program, {"--headless", "--verbose", "--name", kLinkName});
        QVERIFY(boardSays("to end."));
        const QRegularExpressionMatch pick =
            QRegularExpression("Pick \"Comm(\\d)\" in Servo Sequencer").match(m_out);
        QVERIFY2(pick.hasMatch(), qPrintable(m_out));
        const int entry = pick.captured(1).toInt();
        const QString link = portDirectory() + "/" + kLinkName;

        Declaration decl;
        Form1 window(decl);
        test::RecordingMessenger messenger;
        window.setMessenger(&messenger);
        window.setEndProgram([] {});
        window.show();

        // The entry the board named opens its link, and says so.
        QComboBox *combo = test::ui(window).ComboPort;
        QCOMPARE(combo->itemText(entry - 1), QString("Comm%1").arg(entry));
        QCOMPARE(combo->itemData(entry - 1, Qt::ToolTipRole).toString(), link);
        combo->setCurrentIndex(entry - 1);
        Q_EMIT combo->activated(entry - 1);
        QVERIFY2(messenger.messages.isEmpty(), qPrintable(messenger.messages.value(0).text));
        QVERIFY(test::Form1Access::port(window).PortOpen());
        QVERIFY(!combo->isEnabled());

        // Keys on channel 3's slider, then a drag of it.
        QSlider *slider = test::ui(window).CWSlide1[3]->slider();
        slider->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(slider, Qt::Key_PageDown);
        QVERIFY2(boardSays("position ch 3 = 104"), qPrintable(m_out));
        QVERIFY(m_out.contains("position ch 3 = 120"));
        slider->setSliderDown(true);
        slider->setSliderPosition(60);
        slider->setSliderDown(false);
        QVERIFY2(boardSays("position ch 3 = 60"), qPrintable(m_out));
        // The board logs the position before it prints the bytes it took: in
        // one read, or in two when the machine let the second byte come
        // before the board ran (how its reads fall is not the editor's).
        static const QRegularExpression pairTaken(
            QStringLiteral(R"(in   0b( 3c|\n +[0-9.]+ ms  in   3c))"));
        QVERIFY2(QTest::qWaitFor([&] { return m_out.contains(pairTaken); }, kWaitMs),
                 qPrintable(m_out));
        QCOMPARE(test::ui(window).channelBoxes[3]->text(), QString("-68"));

        test::ui(window).CWButtonMainOnOff->click();
        QVERIFY2(boardSays("PC control on"), qPrintable(m_out));

        // Closing the editor gives the board back.
        window.close();
        QVERIFY2(boardSays("PC control off"), qPrintable(m_out));

        ::kill(pid_t(m_board.processId()), SIGTERM);
        QVERIFY(m_board.waitForFinished(kWaitMs));
        QCOMPARE(m_board.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }
};

QTEST_MAIN(TestEditorWithBoard)
#include "tst_editorwithboard.moc"
