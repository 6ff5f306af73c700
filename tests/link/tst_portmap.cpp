// Which device each entry Comm1..Comm8 opens.

#include "link/MsComm.h"
#include "link/PortMap.h"
#include "support/PtyPort.h"

#include <QDir>
#include <QSerialPortInfo>
#include <QTest>

#include <algorithm>

using namespace seq;
using seq::test::PtyPortFolder;
using seq::test::RawPty;

// Puts links to pseudo-terminals into a folder of ports and compares the resulting device list,
// entry by entry, with a list built by hand. That list is the folder's boards sorted by name,
// followed by the serial ports Qt finds on the machine, so the tests also hold where real ports
// exist. The folder lives as long as the test object and is emptied before each test. Two tests go
// on to open a port by its entry number and check which terminal gets the byte.
class TestPortMap : public QObject {
    Q_OBJECT

private:
    PtyPortFolder folder;
    QString ports;

    static QStringList systemPorts()
    {
        QStringList list;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            list << info.systemLocation();
        // QCOMPARE on lists depends on order, so the system ports are sorted here to match the
        // order expected of portDevices().
        std::sort(list.begin(), list.end());
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        ports = folder.ports();
    }

    void init() { folder.clear(); }

    void entryTexts()
    {
        QCOMPARE(commEntryText(1), QString("Comm1"));
        QCOMPARE(commEntryText(8), QString("Comm8"));
    }

    void folderUnderRuntimeLocation()
    {
        QCOMPARE(QDir::cleanPath(portDirectory()), QDir::cleanPath(ports));
    }

    void withoutFolderOnlySystemPorts() { QCOMPARE(portDevices(), systemPorts()); }

    void registeredBoardsComeFirstByName()
    {
        RawPty first;
        RawPty second;
        // The later name is added first, so a list in order of creation would put zeta-board in
        // entry 1 and fail.
        QVERIFY(folder.add(second, "zeta-board"));
        QVERIFY(folder.add(first, "alpha-board"));
        // A plain file is no board.
        QVERIFY(folder.addPlainFile("gamma-notes"));

        const QStringList expected =
            QStringList{ports + "/alpha-board", ports + "/zeta-board"} + systemPorts();
        QCOMPARE(portDevices(), expected);
        QCOMPARE(deviceForPort(1), ports + "/alpha-board");
        QCOMPARE(deviceForPort(2), ports + "/zeta-board");
        QCOMPARE(portEntryTooltip(2), ports + "/zeta-board");
        QCOMPARE(deviceForPort(0), QString());
        QCOMPARE(deviceForPort(9), QString());
        // Covers the entries the boards leave over: system ports fill them as far as they go, and
        // past the end of the list the device is empty and the tooltip reads "no device".
        for (int n = 1; n <= kCommEntries; ++n) {
            const QString device = n <= expected.size() ? expected[n - 1] : QString();
            QCOMPARE(deviceForPort(n), device);
            QCOMPARE(portEntryTooltip(n), device.isEmpty() ? QString("no device") : device);
        }

        // The port opens entry 2 through the default mapping.
        MsComm port;
        port.setCommPort(2);
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(port.device(), ports + "/zeta-board");
        port.Output("Z");
        QTRY_COMPARE_WITH_TIMEOUT(second.received(), QByteArray("Z"), 10000);
        QVERIFY(first.received().isEmpty());
    }

    // Links left by boards that were killed take no entry, however many there
    // are; the others keep their order.
    void linksWhoseDeviceIsGoneAreLeftOut()
    {
        RawPty board;
        // There are as many dead links as entries, and their names sort before "m-board". If they
        // were counted, they would fill every entry and push the live board out.
        for (int i = 0; i < kCommEntries; ++i)
            QVERIFY(folder.addLink(ports + QString("/nothing-%1").arg(i),
                                   QString("a-stale-%1").arg(i)));
        QVERIFY(folder.addLink("/dev/pts/no-such-terminal", "b-gone"));
        QVERIFY(folder.add(board, "m-board"));

        const QStringList expected = QStringList{ports + "/m-board"} + systemPorts();
        QCOMPARE(portDevices(), expected);
        QCOMPARE(deviceForPort(1), ports + "/m-board");
        // QList::value() gives an empty string past the end of the list, which is what an entry
        // without a device must return.
        for (int n = 2; n <= kCommEntries; ++n)
            QCOMPARE(deviceForPort(n), expected.value(n - 1));

        MsComm port;
        port.setCommPort(1);
        QVERIFY(port.setPortOpen(true));
        port.Output("M");
        QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("M"), 10000);
    }
};

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
