// The tooltips of the port selector: one scan of the ports names every
// entry; the list opening, a tooltip and a change in the port folder refresh
// them, a plain pointer movement does not; boards that come and go show up
// without the user touching the selector.

#include "support/BoardFixture.h"
#include "support/RecordingSeams.h"
#include "support/TempRuntimeDir.h"
#include "support/ui/Form1Access.h"
#include "ui/Form1.h"
#include "ui/PortTooltips.h"

#include "link/MsComm.h"
#include "link/PortMap.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>

using namespace seq;

namespace {

constexpr int kWaitMs = 10000;

// A selector like the main window's, its tooltips kept by PortTooltips over
// a scan that counts its calls.
struct Selector {
    QComboBox combo;
    MsComm port;
    int scans = 0;
    std::function<QStringList()> devices = &portDevices;
    std::unique_ptr<PortTooltips> tooltips;

    explicit Selector(const QString &folder = portDirectory())
    {
        for (int n = 1; n <= kCommEntries; ++n)
            combo.addItem(commEntryText(n), n);
        tooltips = std::make_unique<PortTooltips>(
            &combo, port,
            [this] {
                ++scans;
                return devices();
            },
            folder);
    }
    ~Selector() { tooltips.reset(); }

    QString tooltip(int n) const { return combo.itemData(n - 1, Qt::ToolTipRole).toString(); }
};

} // namespace

class TestPortTooltips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneScanNamesEveryEntry()
    {
        test::TempRuntimeDir runtime;
        Selector s;
        const QStringList found = {"/dev/first", "/dev/second", "/dev/third"};
        s.devices = [&] { return found; };
        s.tooltips->refresh();
        QCOMPARE(s.scans, 2); // the one at the start, and this one
        for (int n = 1; n <= kCommEntries; ++n)
            QCOMPARE(s.tooltip(n), n <= found.size() ? found[n - 1] : QString("no device"));
        QCOMPARE(s.combo.toolTip(), QString()); // no port open
    }

    void pointerMovementsScanNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("enter") << int(QEvent::Enter);
        QTest::newRow("leave") << int(QEvent::Leave);
        QTest::newRow("hover enter") << int(QEvent::HoverEnter);
        QTest::newRow("mouse move") << int(QEvent::MouseMove);
    }
    void pointerMovementsScanNothing()
    {
        QFETCH(int, type);
        test::TempRuntimeDir runtime;
        Selector s;
        s.combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.combo));
        const int before = s.scans;
        const QPointF at(5, 5);
        std::unique_ptr<QEvent> event;
        switch (QEvent::Type(type)) {
        case QEvent::Enter:
            event = std::make_unique<QEnterEvent>(at, at, s.combo.mapToGlobal(at));
            break;
        case QEvent::HoverEnter:
            event = std::make_unique<QHoverEvent>(QEvent::HoverEnter, at, at, QPointF(-1, -1));
            break;
        case QEvent::MouseMove:
            event = std::make_unique<QMouseEvent>(QEvent::MouseMove, at, s.combo.mapToGlobal(at),
                                                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            break;
        default:
            event = std::make_unique<QEvent>(QEvent::Type(type));
        }
        for (int i = 0; i < 20; ++i)
            QCoreApplication::sendEvent(&s.combo, event.get());
        QCOMPARE(s.scans, before);
    }

    void aTooltipOrTheListOpeningScansOnce()
    {
        test::TempRuntimeDir runtime;
        Selector s;
        s.combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.combo));
        const QStringList found = {"/dev/later"};
        s.devices = [&] { return found; };
        const int before = s.scans;

        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), s.combo.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&s.combo, &help);
        QCOMPARE(s.scans, before + 1);
        QCOMPARE(s.tooltip(1), QString("/dev/later"));

        s.combo.showPopup();
        QCOMPARE(s.scans, before + 2);
        s.combo.hidePopup();
        QCOMPARE(s.scans, before + 2);
    }

    // The folder may exist from the start, or not yet at all, or only its
    // parent: boards that come and go are seen in each case.
    void boardsThatComeAndGoAreSeen_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("the port folder") << "servo-sequencer/ports";
        QTest::newRow("its parent only") << "servo-sequencer";
        QTest::newRow("neither") << QString();
    }
    void boardsThatComeAndGoAreSeen()
    {
        QFETCH(QString, existing);
        test::TempRuntimeDir runtime;
        QVERIFY(runtime.isValid());
        const QString ports = portDirectory();
        QCOMPARE(ports, runtime.path() + "/servo-sequencer/ports");
        if (!existing.isEmpty())
            QVERIFY(QDir(runtime.path()).mkpath(existing));
        Selector s;
        QCOMPARE(s.tooltips->watchedPath(),
                 runtime.path() + (existing.isEmpty() ? "" : "/" + existing));
        const QString nothing = s.tooltip(1);

        QVERIFY(QDir().mkpath(ports));
        QVERIFY(QFile::link("/dev/null", ports + "/board-one"));
        QTRY_COMPARE_WITH_TIMEOUT(s.tooltip(1), ports + "/board-one", kWaitMs);
        QCOMPARE(s.tooltips->watchedPath(), ports);
        QVERIFY(QFile::link("/dev/null", ports + "/board-two"));
        QTRY_COMPARE_WITH_TIMEOUT(s.tooltip(2), ports + "/board-two", kWaitMs);

        QVERIFY(QFile::remove(ports + "/board-one"));
        QTRY_COMPARE_WITH_TIMEOUT(s.tooltip(1), ports + "/board-two", kWaitMs);

        // The folder goes away and comes back: it is watched again.
        QVERIFY(QDir(ports).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(s.tooltip(1), nothing, kWaitMs);
        QVERIFY(QDir().mkpath(ports));
        QVERIFY(QFile::link("/dev/null", ports + "/board-three"));
        QTRY_COMPARE_WITH_TIMEOUT(s.tooltip(1), ports + "/board-three", kWaitMs);
    }

    void otherChangesBesideTheFolderScanNothing()
    {
        test::TempRuntimeDir runtime;
        Selector s;
        QCOMPARE(s.tooltips->watchedPath(), runtime.path());
        const int before = s.scans;
        QFile other(runtime.path() + "/some-other-socket");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QVERIFY(QDir(runtime.path()).mkdir("other-program"));
        QTest::qWait(200); // time for the watcher to report the changes
        QCOMPARE(s.scans, before);
        QCOMPARE(s.tooltips->watchedPath(), runtime.path());
    }

#ifdef SERVO_HAVE_BOARD_SIM
    // The main window: a virtual board that starts and one that goes away
    // are named by the entries' tooltips without the selector being touched.
    void theWindowFollowsARealBoard()
    {
        test::BoardFixture fixture; // its runtime folder has no port folder yet
        Declaration d;
        Form1 w(d);
        test::RecordingMessenger messenger;
        w.setMessenger(&messenger);
        const QString before = test::ui(w).ComboPort->itemData(0, Qt::ToolTipRole).toString();
        QVERIFY(fixture.start());
        const QString link = fixture.board().linkPath();
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(w).ComboPort->itemData(0, Qt::ToolTipRole).toString(),
                                  link, kWaitMs);
        fixture.board().vanish();
        QTRY_COMPARE_WITH_TIMEOUT(test::ui(w).ComboPort->itemData(0, Qt::ToolTipRole).toString(),
                                  before, kWaitMs);
        QVERIFY(messenger.messages.isEmpty());
    }
#endif
};

QTEST_MAIN(TestPortTooltips)
#include "tst_porttooltips.moc"
