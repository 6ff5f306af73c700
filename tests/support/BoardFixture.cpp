/*
 * Runs a virtual board and finds the port entry that leads to it, so that a test can open a real
 * port on it. The board must be started first: until it has a link path, no entry is found and
 * opening fails.
 */
#include "support/BoardFixture.h"

#ifdef SERVO_HAVE_BOARD_SIM

#include "link/PortMap.h"
#include "link/PortSetup.h"

#include <QFileInfo>
#include <QTest>

namespace seq::test {

BoardFixture::BoardFixture(const sim::BoardOptions &options)
    : board_(std::make_unique<sim::BoardSimulator>(options))
{
}

BoardFixture::~BoardFixture()
{
    // The port closes while the board still exists, so the board's end of the line never goes
    // first.
    port_.setPortOpen(false);
    board_.reset();
}

bool BoardFixture::start()
{
    return runtime_.isValid() && board_->start();
}

int BoardFixture::commPort() const
{
    const QString link = board_->linkPath();
    if (link.isEmpty())
        return 0;
    // Made absolute because the match below compares the paths as text.
    const QString wanted = QFileInfo(link).absoluteFilePath();
    for (int n = 1; n <= kCommEntries; ++n) {
        if (deviceForPort(n) == wanted)
            return n;
    }
    return 0;
}

bool BoardFixture::openPort()
{
    const int entry = commPort();
    // Entry 0 means not found and stops here, before any port is picked.
    return entry > 0 && pickPort(port_, entry).opened;
}

bool BoardFixture::waitForReceived(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return board_->receivedBytes().size() >= count; }, timeoutMs);
}

} // namespace seq::test

#endif // SERVO_HAVE_BOARD_SIM
