// Which device each entry Comm1..Comm8 opens.

#include "link/MsComm.h"
#include "link/PortMap.h"
#include "support/RawPty.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace seq;
using seq::test::RawPty;

class TestPortMap : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime;
    QString ports;

    static QStringList systemPorts()
    {
        QStringList list;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            list << info.systemLocation();
        std::sort(list.begin(), list.end());
        return list;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        ports = runtime.filePath("servo-sequencer/ports");
    }

    void init() { QDir(runtime.filePath("servo-sequencer")).removeRecursively(); }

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
        QVERIFY(QDir().mkpath(ports));
        QVERIFY(QFile::link(second.slavePath(), ports + "/zeta-board"));
        QVERIFY(QFile::link(first.slavePath(), ports + "/alpha-board"));
        // A link left by a board that is gone keeps its place; a plain file
        // is no board.
        QVERIFY(QFile::link(ports + "/nothing-here", ports + "/beta-stale"));
        QFile plain(ports + "/gamma-notes");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        const QStringList expected =
            QStringList{ports + "/alpha-board", ports + "/beta-stale", ports + "/zeta-board"} +
            systemPorts();
        QCOMPARE(portDevices(), expected);
        QCOMPARE(deviceForPort(1), ports + "/alpha-board");
        QCOMPARE(deviceForPort(3), ports + "/zeta-board");
        QCOMPARE(portEntryTooltip(3), ports + "/zeta-board");
        QCOMPARE(deviceForPort(0), QString());
        QCOMPARE(deviceForPort(9), QString());
        for (int n = 1; n <= kCommEntries; ++n) {
            const QString device = n <= expected.size() ? expected[n - 1] : QString();
            QCOMPARE(deviceForPort(n), device);
            QCOMPARE(portEntryTooltip(n), device.isEmpty() ? QString("no device") : device);
        }

        // The stale entry cannot be opened.
        MsComm stale;
        stale.setCommPort(2);
        QVERIFY(!stale.setPortOpen(true));

        // The port opens entry 3 through the default mapping.
        MsComm port;
        port.setCommPort(3);
        QVERIFY(port.setPortOpen(true));
        QCOMPARE(port.device(), ports + "/zeta-board");
        port.Output("Z");
        QTRY_COMPARE_WITH_TIMEOUT(second.received(), QByteArray("Z"), 10000);
        QVERIFY(first.received().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
