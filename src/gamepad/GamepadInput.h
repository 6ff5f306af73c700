#pragma once

// A gamepad through SDL2's game-controller interface, in the event loop: a
// timer pumps SDL's events every few milliseconds. The first gamepad that is
// there, or that comes, is used; when it goes, the next one there takes its
// place (hot-plug). Each move of a mapped axis that changes its channel's
// position is announced as channelMoved; the window moves the channel's
// slider with it, as a hand would, so the board and the boxes follow.
//
// SDL runs without a window (no video subsystem). Every GamepadInput holds
// the game-controller subsystem while it lives; the last one releases it.

#include "gamepad/GamepadMapping.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

struct _SDL_GameController;

namespace seq {

class GamepadInput : public QObject {
    Q_OBJECT
public:
    // Milliseconds between two pumps of SDL's events.
    static constexpr int kPollMs = 8;

    explicit GamepadInput(QObject *parent = nullptr);
    ~GamepadInput() override;

    // False when SDL could not start its game-controller subsystem (why:
    // errorString); there is then never a gamepad.
    bool available() const { return available_; }
    QString errorString() const { return error_; }

    // Whether a gamepad is in use, and its name.
    bool connected() const { return controller_ != nullptr; }
    QString controllerName() const { return name_; }

    const GamepadMapping &mapping() const { return mapping_; }
    void setMapping(const GamepadMapping &mapping);

    // The raw value the axis had last (0 with no gamepad).
    int axisValue(GamepadAxis axis) const { return raw_[std::size_t(axis)]; }

    // Takes what SDL has gathered now (the timer calls it).
    void poll();

Q_SIGNALS:
    // Channel `channel` is to stand at `position`.
    void channelMoved(int channel, int position);
    // A gamepad came or went.
    void connectionChanged(bool connected);
    // An axis moved (its raw value), mapped or not.
    void axisMoved(seq::GamepadAxis axis, int raw);

private:
    void openFirst();
    void close();
    void axisChanged(GamepadAxis axis, int raw);

    bool available_ = false;
    QString error_;
    QTimer timer_;
    _SDL_GameController *controller_ = nullptr;
    int instance_ = -1; // SDL's instance id of the gamepad in use
    QString name_;
    GamepadMapping mapping_;
    std::array<int, kGamepadAxes> raw_{};
    std::array<int, kGamepadAxes> sent_; // position last announced per axis, -1 none
};

} // namespace seq
