#include "session/WorkSession.h"

namespace seq {

WorkSession::WorkSession(Declaration &state, const SessionViews &views, QObject *parent)
    : QObject(parent)
    , state_(state)
    , steps_(state.store, state.edit)
    , history_(views.work
                   ? std::make_unique<EditHistory>(state.store, state.config, steps_, *views.work)
                   : nullptr)
    , link_(port_, views.portMessenger)
{
    WorkChanges &changes = history_ ? static_cast<WorkChanges &>(*history_) : noWorkChanges();
    // First: whoever listens to portHeard hears of the bytes before the
    // receive handler's own waits run nested in the port's event.
    connect(&port_, &MsComm::OnComm, this, &WorkSession::portHeard);
    receiveHandler_ =
        std::make_unique<ReceiveHandler>(state.flags, state.transfer, port_, views.link);
    flash_ = std::make_unique<FlashOperations>(state.store, state.flags, state.transfer, steps_,
                                               link_, views.flash, changes);
    files_ =
        std::make_unique<FileCommands>(state.store, state.config, state.counters, steps_,
                                       views.files, views.fileMessenger, views.fileDialog, changes);
}

WorkSession::~WorkSession()
{
    // A transfer's waits end first; then nothing more comes from the port.
    flash_->shutdown();
    port_.disconnect();
    if (port_.PortOpen())
        port_.setPortOpen(false);
    files_.reset();
    flash_.reset();
    receiveHandler_.reset();
    // The history ends its recovery copies and silences its stack before the
    // steps it captures go.
    history_.reset();
}

} // namespace seq
