// The session builds the working parts in their order and tears them down in
// its own: against the virtual board over a pseudo-terminal, with the real
// port.

#include "session/WorkSession.h"
#include "support/BoardFixture.h"
#include "support/FakeFilesView.h"
#include "support/FlashRig.h"
#include "support/RecordingSeams.h"

#include "link/PortSetup.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace seq;

namespace {

class ShownNothing : public WorkView {
public:
    ShownWork shownWork() const override { return {}; }
    void showWork(const ShownWork &) override {}
};

// The views a front end gives the session, and the session over them.
struct Rig {
    explicit Rig(bool withHistory)
    {
        session =
            std::make_unique<WorkSession>(d, SessionViews{view, messenger, view, files, messenger,
                                                          dialog, withHistory ? &work : nullptr});
    }
    bool open() { return board.start() && pickPort(session->port(), board.commPort()).opened; }

    test::BoardFixture board;
    Declaration d;
    test::RecordingMessenger messenger;
    test::FakeFlashView view{messenger};
    QStringList log;
    test::FakeFilesView files{messenger, log};
    test::FakeFileDialog dialog;
    ShownNothing work;
    std::unique_ptr<WorkSession> session;
};

} // namespace

class TestWorkSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The parts work together as built: an erase goes out through the link,
    // and its acknowledge comes back through the receive handler to the
    // flash operations. The edit history is there when a work view is.
    void thePartsWorkTogether_data()
    {
        QTest::addColumn<bool>("withHistory");
        QTest::newRow("window, with a history") << true;
        QTest::newRow("command line, without") << false;
    }
    void thePartsWorkTogether()
    {
        QFETCH(bool, withHistory);
        Rig rig(withHistory);
        QCOMPARE(rig.session->history() != nullptr, withHistory);
        QVERIFY(rig.open());
        const FlashOutcome erased = rig.session->flash().CommandErase();
        QCOMPARE(erased.kind, FlashOutcome::Kind::Erased);
        QCOMPARE(rig.d.flags.FlashErasing.raw(), 0);
    }

    // Whoever listens to portHeard hears of the board's bytes while they
    // still wait at the port, before the receive handler takes them.
    void portHeardComesBeforeTheReceiveHandler()
    {
        Rig rig(false);
        QVERIFY(rig.open());
        QList<int> waiting;
        connect(rig.session.get(), &WorkSession::portHeard, rig.session.get(),
                [&] { waiting << rig.session->port().InBufferCount(); });
        rig.board.board().sendRaw(QByteArray("\x41", 1));
        QTRY_VERIFY(!rig.view.echoReports.isEmpty());
        QVERIFY(!waiting.isEmpty());
        QVERIFY(waiting.first() > 0);
    }

    // Torn down with the port open, unsaved steps and bytes on their way:
    // nothing reaches a part that has gone (the sanitizers watch).
    void tearsDownWhileBytesArrive()
    {
        Rig rig(true);
        QVERIFY(rig.open());
        Step step;
        step.durationMs = 100;
        rig.session->steps().appendStep(step);
        rig.session->history()->stack().setClean();
        rig.board.board().sendRaw(QByteArray(64, '\x41'));
        QTest::qWait(5);
        rig.session.reset();
        QTest::qWait(50); // the rest of the bytes arrive at no one
        QVERIFY(rig.messenger.messages.isEmpty());
    }
};

QTEST_MAIN(TestWorkSession)
#include "tst_worksession.moc"
