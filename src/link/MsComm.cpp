/*
 * Runs a serial port on QSerialPort with an event for received bytes, timed output and detection
 * of a vanished device. Output passes through TimedOutput, which is given two routes to the
 * device: writeNow through QSerialPort, and writeFromOutputThread straight to the descriptor. Both
 * book their bytes on an estimate of when the line falls free, and both report to the write
 * listener. Arriving bytes queue a check that raises OnComm once the threshold is reached. A
 * device error only marks the port as losing its link; closing and linkLost follow from the event
 * loop.
 */
#include "link/MsComm.h"

#include "link/LinkTexts.h"
#include "link/PortMap.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace seq {

namespace {

// How long closing waits for bytes still on their way out (the last command
// before the program ends must reach the board).
constexpr int kCloseDrainMs = 1000;

// Write times and the line-free estimate are all read from this one clock, so they can be compared
// and subtracted.
qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

// Start bit, data bits, parity bit and stop bits of one character, in halves
// of a bit (for the 1.5 stop bits).
int characterHalfBits(const LineSettings &s)
{
    // Every bit counts as two halves: 8 data bits, no parity and 1 stop bit give 2 + 16 + 2 = 20
    // halves, which is 10 bits.
    int halves = 2 + 2 * int(s.dataBits);
    if (s.parity != QSerialPort::NoParity)
        halves += 2;
    switch (s.stopBits) {
    case QSerialPort::OneAndHalfStop:
        return halves + 3;
    case QSerialPort::TwoStop:
        return halves + 4;
    default:
        return halves + 2;
    }
}

qint64 characterTime(const LineSettings &s)
{
    // Half a bit lasts 500,000,000 / baud ns, so 20 halves at 9600 baud take 1,041,666 ns. The
    // lower bound of 1 keeps a zero baud rate from dividing by zero.
    return qint64(characterHalfBits(s)) * 500'000'000LL / std::max(1, s.baudRate);
}

} // namespace

bool portStateTransitionAllowed(PortState from, PortState to)
{
    // Closed and Lost are reached only through Closing, and LossPending only from Open, so one
    // loss is recorded once however many errors report it.
    switch (to) {
    case PortState::Open:
        return from == PortState::Closed || from == PortState::Lost;
    case PortState::LossPending:
        return from == PortState::Open;
    case PortState::Closing:
        return from == PortState::Open || from == PortState::LossPending;
    case PortState::Closed:
    case PortState::Lost:
        return from == PortState::Closing;
    }
    return false;
}

std::optional<LineSettings> parseLineSettings(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // Empty fields are kept by the split, so "9600,,8,1" passes this count and is refused at the
    // parity. Blanks around a field and a lower-case parity are accepted.
    if (fields.size() != 4)
        return std::nullopt;
    LineSettings s;

    bool ok = false;
    const QString baud = fields[0].trimmed();
    const int baudRate = baud.toInt(&ok, 10);
    // toInt would accept a leading plus sign, so it is refused separately.
    if (!ok || baudRate <= 0 || baud.startsWith(QLatin1Char('+')))
        return std::nullopt;
    s.baudRate = baudRate;

    const QString parity = fields[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        s.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        s.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        s.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        s.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        s.parity = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const QString data = fields[2].trimmed();
    if (data == QLatin1String("5"))
        s.dataBits = QSerialPort::Data5;
    else if (data == QLatin1String("6"))
        s.dataBits = QSerialPort::Data6;
    else if (data == QLatin1String("7"))
        s.dataBits = QSerialPort::Data7;
    else if (data == QLatin1String("8"))
        s.dataBits = QSerialPort::Data8;
    else
        return std::nullopt;

    const QString stop = fields[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        s.stopBits = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return s;
}

QString lineSettingsText(const LineSettings &s)
{
    QChar parity = QLatin1Char('N');
    switch (s.parity) {
    case QSerialPort::EvenParity:
        parity = QLatin1Char('E');
        break;
    case QSerialPort::OddParity:
        parity = QLatin1Char('O');
        break;
    case QSerialPort::MarkParity:
        parity = QLatin1Char('M');
        break;
    case QSerialPort::SpaceParity:
        parity = QLatin1Char('S');
        break;
    default:
        break;
    }
    // The text parses back to the same settings for the values parseLineSettings can produce, such
    // as "9600,N,8,1".
    const QString stop = s.stopBits == QSerialPort::OneStop          ? QStringLiteral("1")
                         : s.stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                                                                     : QStringLiteral("2");
    return QStringLiteral("%1,%2,%3,%4").arg(s.baudRate).arg(parity).arg(int(s.dataBits)).arg(stop);
}

MsComm::MsComm(QObject *parent)
    : QObject(parent)
    , resolver_(&deviceForPort)
{
    characterNs_ = characterTime(settings_);
    connect(&port_, &QSerialPort::readyRead, this, &MsComm::scheduleReceiveCheck);
    connect(&port_, &QSerialPort::errorOccurred, this, &MsComm::onErrorOccurred);
    // Keeps a count of what QSerialPort still buffers. The second callback given to TimedOutput
    // tests it, because bytes written straight to the descriptor would overtake those still in
    // that buffer.
    connect(&port_, &QSerialPort::bytesWritten, this,
            [this] { portBuffered_ = port_.bytesToWrite(); });
    timed_ = std::make_unique<TimedOutput>(
        [this](const QByteArray &bytes) { return writeFromOutputThread(bytes); },
        [this] { return portBuffered_ == 0; },
        [this](const QString &reason) {
            // Queued to this object's thread, so the signal is not emitted from inside
            // TimedOutput's callback; the reason is captured by copy because the call runs later.
            QMetaObject::invokeMethod(
                this,
                [this, reason] {
                    Q_EMIT outputNote(tr("Steps are timed at normal priority, so a busy "
                                         "machine may delay them: the system gives no "
                                         "real-time priority (%1).")
                                          .arg(reason));
                },
                Qt::QueuedConnection);
        });
}

MsComm::~MsComm()
{
    // Closing here, while the members still exist, sends the waiting output and lets it drain
    // before the port is destroyed.
    setPortOpen(false);
}

bool MsComm::PortOpen() const
{
    // A pending loss already counts as not open, so reads and writes stop at once although the
    // device is closed a little later.
    return state_ == PortState::Open && port_.isOpen();
}

void MsComm::enter(PortState next)
{
    // The transition is checked in debug builds only; a release build takes the new state as
    // given.
    Q_ASSERT(portStateTransitionAllowed(state_, next));
    state_ = next;
}

void MsComm::closeDevice(PortState after)
{
    // Must be read before the state changes. Only a port closed while Open still has a device
    // worth writing to; after a loss the waiting bytes are dropped.
    const bool drain = state_ == PortState::Open;
    enter(PortState::Closing);
    // What still waits for its moment goes now, when the device is there
    // (the last command before the program ends must reach the board); the
    // output thread writes nothing more to this device.
    timed_->takeAll([&](const std::deque<QByteArray> &waiting) {
        // The listener hears of the output thread's earlier writes first, also when there is
        // nothing left to send.
        deliverWrites();
        // Goes through writeNow because Output would refuse: the state is already Closing, so
        // PortOpen is false.
        if (drain) {
            for (const QByteArray &bytes : waiting)
                writeNow(bytes);
        }
        // Cleared before the port closes, since the system may give the same descriptor number to
        // another file afterwards.
        deviceFd_ = -1;
    });
    if (drain && port_.bytesToWrite() > 0)
        port_.waitForBytesWritten(kCloseDrainMs);
    // Errors raised while closing find the state no longer Open, so onErrorOccurred ignores them.
    port_.close();
    port_.clearError();
    enter(after);
}

bool MsComm::setPortOpen(bool open)
{
    if (!open) {
        // A lost port stays lost until the next open.
        if (state_ == PortState::Open || state_ == PortState::LossPending)
            closeDevice(PortState::Closed);
        return true;
    }
    // Opening an open port succeeds without touching it. During a pending loss this returns false,
    // and a new open has to wait until finishLinkLoss has closed the device.
    if (state_ == PortState::Open || state_ == PortState::LossPending)
        return PortOpen();

    lastError_.clear();
    heldByAnother_ = false;
    // An empty name, from the resolver or for want of one, means the entry has no device.
    device_ = resolver_ ? resolver_(commPort_) : QString();
    if (device_.isEmpty()) {
        lastError_ = linktext::noDeviceFor(commEntryText(commPort_));
        return false;
    }
    // A virtual board registers itself as a link; the port is opened on the
    // device the link points to.
    QString path = device_;
    const QFileInfo info(device_);
    if (info.isSymLink()) {
        path = info.canonicalFilePath();
        // The canonical path is empty when the link's target no longer exists.
        if (path.isEmpty()) {
            lastError_ = linktext::deviceGone();
            return false;
        }
    }
    port_.setPortName(path);
    openedPath_ = path;
    port_.setBaudRate(settings_.baudRate);
    port_.setParity(settings_.parity);
    port_.setDataBits(settings_.dataBits);
    port_.setStopBits(settings_.stopBits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(inBufferSize_);
    if (!port_.open(QIODevice::ReadWrite)) {
        // Taken before clearError, which would reset the text.
        lastError_ = port_.errorString();
        // A device the user may read and write that still refuses is locked
        // by the program that holds it; otherwise the permission is missing.
        const QFileInfo target(path);
        heldByAnother_ = port_.error() == QSerialPort::PermissionError && target.isReadable() &&
                         target.isWritable();
        if (heldByAnother_)
            lastError_ = linktext::inUseByAnother();
        port_.clearError();
        return false;
    }
    port_.clearError();
    // The estimate restarts with the settings just applied and an idle line; nothing is carried
    // over from an earlier connection.
    characterNs_ = characterTime(settings_);
    lineFreeNs_ = 0;
    portBuffered_ = 0;
    // A valid descriptor is what lets writeFromOutputThread write, so it is set only after the
    // open has succeeded.
    deviceFd_ = int(port_.handle());
    lossReason_.clear();
    enter(PortState::Open);
    scheduleReceiveCheck();
    return true;
}

bool MsComm::setSettings(const QString &settings)
{
    const std::optional<LineSettings> parsed = parseLineSettings(settings);
    if (!parsed) {
        lastError_ = linktext::invalidLineSettings(settings);
        return false;
    }
    // Only stored here: an open port keeps its line settings until the next open. Text that does
    // not parse leaves the previous settings in place.
    settingsText_ = settings;
    settings_ = *parsed;
    return true;
}

void MsComm::setLineSettings(const LineSettings &settings)
{
    settingsText_ = lineSettingsText(settings);
    settings_ = settings;
}

void MsComm::setRThreshold(int threshold)
{
    rThreshold_ = threshold;
    // A lower threshold may make bytes that already wait due, and no new readyRead would announce
    // them.
    scheduleReceiveCheck();
}

QByteArray MsComm::Input()
{
    if (!PortOpen())
        return QByteArray();
    const qint64 waiting = port_.bytesAvailable();
    // An input length of 0 takes everything; with a length of 3 and 5 bytes waiting, 3 are
    // returned and 2 stay.
    const qint64 count = inputLen_ > 0 ? std::min<qint64>(inputLen_, waiting) : waiting;
    return port_.read(count);
}

int MsComm::InBufferCount() const
{
    if (!PortOpen())
        return 0;
    return int(std::min<qint64>(port_.bytesAvailable(), INT_MAX));
}

void MsComm::setInBufferCount(int count)
{
    // Only 0 has an effect; other counts are ignored.
    if (count != 0 || !PortOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.readAll(); // what QSerialPort had already taken from the device
}

void MsComm::Output(const QByteArray &bytes)
{
    if (!PortOpen() || bytes.isEmpty())
        return;
    // The lambda refers to the caller's bytes, so it is valid only until this call returns.
    timed_->write(writeDueNs_, bytes, [&] { writeNow(bytes); });
}

void MsComm::noteWrite(qint64 atNs, qsizetype size)
{
    lastOutputNs_ = atNs;
    // A busy line is extended and an idle one starts at the write. With 1,041,666 ns a character,
    // 2 bytes at time 0 free the line at 2,083,332; one more byte written before then moves that
    // to 3,124,998.
    lineFreeNs_ = std::max<qint64>(lineFreeNs_, atNs) + size * characterNs_;
}

void MsComm::writeNow(const QByteArray &bytes)
{
    deliverWrites(); // the output thread's writes came first
    const qint64 now = nowNs();
    noteWrite(now, bytes.size());
    port_.write(bytes);
    // Flushing hands the bytes to the system now instead of at the next pass of the event loop;
    // what it does not take stays counted in portBuffered_.
    port_.flush();
    portBuffered_ = port_.bytesToWrite();
    if (writeListener_)
        writeListener_->bytesWritten(now, bytes);
}

// Returns the number of bytes the system took, 0 when it took none for now, and -1 when the device
// cannot be written. It runs off this object's thread, so it leaves QSerialPort alone and posts
// its results.
qint64 MsComm::writeFromOutputThread(const QByteArray &bytes)
{
    if (deviceFd_ < 0)
        return -1;
    const qint64 now = nowNs();
    const ssize_t taken = ::write(deviceFd_, bytes.constData(), size_t(bytes.size()));
    if (taken < 0) {
        // A full output queue or an interrupted call is no loss of the device, so it is reported
        // as nothing taken.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QMetaObject::invokeMethod(
            this, [this, reason] { deviceWriteFailed(reason); }, Qt::QueuedConnection);
        return -1;
    }
    if (taken == 0)
        return 0;
    // The system may take only part of the bytes; only that part is booked and reported to the
    // listener.
    noteWrite(now, taken);
    const std::lock_guard lock(writtenMutex_);
    written_.append({now, bytes.first(taken)});
    // One posted call serves all writes gathered until it runs. The flag shares the list's mutex,
    // so a write added after the list was taken posts a new call.
    if (!deliveryPosted_) {
        deliveryPosted_ = true;
        QMetaObject::invokeMethod(this, &MsComm::deliverWrites, Qt::QueuedConnection);
    }
    return taken;
}

void MsComm::deliverWrites()
{
    QList<std::pair<qint64, QByteArray>> written;
    {
        const std::lock_guard lock(writtenMutex_);
        // The list is swapped out under the lock and reported after it, so a slow listener does
        // not hold up the output thread. Called directly as well as posted, it may find the list
        // empty.
        written.swap(written_);
        deliveryPosted_ = false;
    }
    // Without a listener the collected writes are discarded.
    if (!writeListener_)
        return;
    for (const auto &[atNs, bytes] : written)
        writeListener_->bytesWritten(atNs, bytes);
}

void MsComm::setWriteListener(PortWrites *listener)
{
    // Writes made so far go to the old listener before the new one takes over.
    deliverWrites();
    writeListener_ = listener;
}

void MsComm::deviceWriteFailed(const QString &reason)
{
    // The same loss may also arrive through onErrorOccurred; whichever comes first moves the state
    // on and the other stops here.
    if (state_ != PortState::Open || !port_.isOpen())
        return;
    enter(PortState::LossPending);
    lossReason_ =
        QFileInfo::exists(openedPath_) ? reason : QString::fromLocal8Bit(std::strerror(ENOENT));
    QMetaObject::invokeMethod(this, &MsComm::finishLinkLoss, Qt::QueuedConnection);
}

int MsComm::OutBufferCount() const
{
    if (!PortOpen())
        return 0;
    // Adds what QSerialPort buffers to what the system has queued for the device; if the query
    // fails, the first part stands alone.
    qint64 count = port_.bytesToWrite();
#ifdef TIOCOUTQ
    int queued = 0;
    if (::ioctl(int(port_.handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        count += queued;
#endif
    return int(std::min<qint64>(count, INT_MAX));
}

int MsComm::bytesInFlight() const
{
    if (!PortOpen())
        return 0;
    const qint64 left = lineFreeNs_ - nowNs();
    const qint64 character = characterNs_;
    // Rounded up so that a character partly sent still counts: 1,500,000 ns left at 1,041,666 ns
    // each gives 2.
    const qint64 onLine = left > 0 ? (left + character - 1) / character : 0;
    // The larger figure wins: the estimate covers bytes the system no longer counts, and the
    // buffer count covers a line slower than estimated.
    return std::max(OutBufferCount(), int(std::min<qint64>(onLine, INT_MAX)));
}

void MsComm::setDeviceResolver(DeviceResolver resolver)
{
    resolver_ = std::move(resolver);
}

void MsComm::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // NoError is reported on every open; open failures are reported by
    // setPortOpen. A device that goes away reports ReadError or ResourceError
    // over and over until the port is closed.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError)
        return;
    if (state_ != PortState::Open || !port_.isOpen())
        return;
    enter(PortState::LossPending);
    // A device that went away takes its node with it. The error of the read
    // that found the line hung up may be left over from an earlier call
    // ("Inappropriate ioctl for device"), so the missing node is the reason.
    lossReason_ = QFileInfo::exists(openedPath_) ? port_.errorString()
                                                 : QString::fromLocal8Bit(std::strerror(ENOENT));
    // QSerialPort is inside its own notifier here: close from the event loop.
    QMetaObject::invokeMethod(this, &MsComm::finishLinkLoss, Qt::QueuedConnection);
}

void MsComm::finishLinkLoss()
{
    // If the port was closed by setPortOpen in the meantime, the loss is dropped and linkLost is
    // not emitted.
    if (state_ != PortState::LossPending)
        return;
    // Closed before the signal, so a handler of linkLost finds the port Lost and may open it
    // again.
    closeDevice(PortState::Lost);
    Q_EMIT linkLost(lossReason_);
}

bool MsComm::receiveDue() const
{
    // A threshold of 0 or less turns the receive event off.
    return rThreshold_ > 0 && PortOpen() && port_.bytesAvailable() >= rThreshold_;
}

void MsComm::scheduleReceiveCheck()
{
    // At most one check is queued at a time, however many readyRead signals arrive.
    if (checkPending_ || !receiveDue())
        return;
    checkPending_ = true;
    QMetaObject::invokeMethod(this, &MsComm::raiseIfDue, Qt::QueuedConnection);
}

void MsComm::raiseIfDue()
{
    checkPending_ = false;
    // A handler that runs the event loop can get here again; OnComm is not nested, and the check
    // after the handler picks up what arrived meanwhile. Dueness is tested anew because the bytes
    // may have been read since the check was queued.
    if (inOnComm_ || !receiveDue())
        return;
    commEvent_ = comEvReceive;
    inOnComm_ = true;
    Q_EMIT OnComm();
    inOnComm_ = false;
    // Bytes the handler left would bring no new readyRead. With a threshold of 1 and a handler
    // that reads one byte, 3 waiting bytes raise OnComm three times.
    scheduleReceiveCheck();
}

} // namespace seq
