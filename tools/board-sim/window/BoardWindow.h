#pragma once

// The virtual board's window: a view over a running BoardSimulator. It shows
// the twelve servos turning towards their commanded positions, the board's
// mode, what its flash holds, what it was last told, and which "CommN" entry
// of Servo Sequencer opens it. Closing it ends the board.

#include "board-sim/window/BoardViewModel.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace seq::sim {

class BoardSimulator;
class ServoDial;

class BoardWindow : public QWidget {
    Q_OBJECT
public:
    // Log lines the window shows.
    static constexpr int kShownLogLines = 60;

    explicit BoardWindow(BoardSimulator &board, QWidget *parent = nullptr);
    ~BoardWindow() override;

    // The size of all the panels: the window opens at it where it fits.
    QSize sizeHint() const override;
    // Makes the window no larger than its screen's available area, frame
    // allowed for; the panels scroll inside it then.
    void fitToScreen();

    BoardViewModel &model() { return m_model; }
    ServoDial *dial(int channel) const { return m_dials.at(channel); }
    QLabel *commLabel() const { return m_comm; }
    QLabel *modeLabel() const { return m_mode; }
    QProgressBar *flashBar() const { return m_flashBar; }
    QLabel *stepCountLabel(int sequence) const { return m_stepCounts.at(sequence); }
    QLabel *lastBytesLabel() const { return m_lastBytes; }
    QPlainTextEdit *logView() const { return m_log; }

private:
    QWidget *buildHeader();
    QWidget *buildDials();
    QGroupBox *buildFlash();
    QGroupBox *buildLog();
    void showMotion();
    void showState();

    BoardViewModel m_model;
    QWidget *m_content = nullptr;
    QLabel *m_comm = nullptr;
    QLabel *m_device = nullptr;
    QLabel *m_mode = nullptr;
    std::array<ServoDial *, kBoardChannels> m_dials{};
    QProgressBar *m_flashBar = nullptr;
    std::array<QLabel *, kBoardSequences> m_stepCounts{};
    QLabel *m_lastBytes = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QStringList m_shownLog;
};

} // namespace seq::sim
