#pragma once

// The working parts of the program, built once and in one order, for the
// window and the command line alike: the shown steps, the edit history with
// its recovery keeper (where there is a history), the serial port, the
// link, the receive handler, the flash operations and the file commands.
// Each front end gives the session its views (SessionViews), builds one
// session and adapts itself to it.
//
// The order is the constructor's: the steps, then the history (the others
// announce their changes to it), the port, the link, the receive handler
// (after the session's own relay of the port's bytes, portHeard), the flash
// operations and the file commands. The teardown is the destructor's, in an
// order written there: the flash operations end their waits, the port stops
// talking to anyone and closes, and only then do the parts go, the history
// (which ends its recovery copies) and the steps last, so that no signal
// reaches a part that has gone.

#include "data/Declaration.h"
#include "data/StepListModel.h"
#include "files/FileCommands.h"
#include "flash/FlashOperations.h"
#include "history/EditHistory.h"
#include "link/Link.h"
#include "link/MsComm.h"
#include "link/ReceiveHandler.h"

#include <QObject>

#include <memory>

namespace seq {

class FileDialog;
class FilesView;
class FlashView;
class LinkView;
class Messenger;
class WorkView;

// What a front end shows of the parts, and how it tells and asks. Every
// view must outlive the session.
struct SessionViews {
    LinkView &link;           // Echo, the progress bar and the link's reports
    Messenger &portMessenger; // what the port's guards tell
    FlashView &flash;
    FilesView &files;
    Messenger &fileMessenger; // the file commands' messages, until routed otherwise
    FileDialog &fileDialog;   // the file commands' dialog, until routed otherwise
    WorkView *work = nullptr; // the edit history's view; none: no history
};

class WorkSession : public QObject {
    Q_OBJECT
public:
    WorkSession(Declaration &state, const SessionViews &views, QObject *parent = nullptr);
    ~WorkSession() override;
    WorkSession(const WorkSession &) = delete;
    WorkSession &operator=(const WorkSession &) = delete;

    Declaration &state() { return state_; }
    StepListModel &steps() { return steps_; }
    // Null when the session was built without a work view.
    EditHistory *history() { return history_.get(); }
    MsComm &port() { return port_; }
    Link &link() { return link_; }
    ReceiveHandler &receiveHandler() { return *receiveHandler_; }
    FlashOperations &flash() { return *flash_; }
    FileCommands &files() { return *files_; }

Q_SIGNALS:
    // Bytes wait at the port: emitted before the receive handler takes them.
    void portHeard();

private:
    Declaration &state_;
    StepListModel steps_;
    std::unique_ptr<EditHistory> history_;
    MsComm port_;
    Link link_;
    std::unique_ptr<ReceiveHandler> receiveHandler_;
    std::unique_ptr<FlashOperations> flash_;
    std::unique_ptr<FileCommands> files_;
};

} // namespace seq
