/*
 * Drives a serial port as the far end of a link: open sets the line parameters and tells whether
 * the device opened, send pushes bytes out, and take waits before reading.
 */
#include "support/SerialPeer.h"

#include <QTest>

namespace seq::test {

bool SerialPeer::open(const QString &path)
{
    m_port.setPortName(path);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::TwoStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    return m_port.open(QIODevice::ReadWrite);
}

void SerialPeer::send(const QByteArray &bytes)
{
    m_port.write(bytes);
    m_port.flush();
}

bool SerialPeer::waitForBytes(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_port.bytesAvailable() >= count; }, timeoutMs);
}

QByteArray SerialPeer::take(qsizetype count, int timeoutMs)
{
    // The result can be ignored: after a timeout, read returns the fewer bytes that came.
    waitForBytes(count, timeoutMs);
    return m_port.read(count);
}

} // namespace seq::test
