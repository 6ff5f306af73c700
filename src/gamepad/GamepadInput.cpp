/*
 * Each poll drains SDL's queue and turns device events into opening or closing the one gamepad in
 * use, and axis events into signals. controller_ and instance_ are set and cleared together, and
 * removals and moves are matched against instance_ so that other devices are ignored. raw_ holds
 * the last reading per axis, while sent_ holds back positions already announced.
 */
#include "gamepad/GamepadInput.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace seq {

GamepadInput::GamepadInput(QObject *parent)
    : QObject(parent)
{
    sent_.fill(-1);
    // The program's own window has the focus, never one of SDL's.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Otherwise SDL would take over SIGINT and SIGTERM and turn them into quit events, which poll
    // drops.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!available_) {
        error_ = QString::fromUtf8(SDL_GetError());
        return;
    }
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &GamepadInput::poll);
    timer_.start();
    // Its connectionChanged(true) comes before anyone can connect to this object, so the creator
    // has to ask connected().
    openFirst();
}

GamepadInput::~GamepadInput()
{
    if (!available_)
        return;
    if (controller_)
        SDL_GameControllerClose(controller_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadInput::setMapping(const GamepadMapping &mapping)
{
    mapping_ = mapping;
    // The next move of each mapped axis is announced even if its position is unchanged; until then
    // no channel moves.
    sent_.fill(-1);
}

void GamepadInput::poll()
{
    if (!available_)
        return;
    std::vector<SDL_Event> events;
    SDL_Event event;
    // The whole queue is taken first, because a removal may stand behind the moves it makes void.
    while (SDL_PollEvent(&event))
        events.push_back(event);
    // A gamepad that goes is first re-centred by SDL: those moves are no
    // performer's, and the channels stay where the gamepad left them.
    const bool going = std::any_of(events.begin(), events.end(), [this](const SDL_Event &e) {
        return e.type == SDL_CONTROLLERDEVICEREMOVED && controller_ && e.cdevice.which == instance_;
    });
    for (const SDL_Event &e : events) {
        switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (!controller_)
                openFirst();
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ && e.cdevice.which == instance_) {
                close();
                openFirst();
                // If another gamepad took over, openFirst has already announced true.
                if (!controller_)
                    Q_EMIT connectionChanged(false);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (!going && controller_ && e.caxis.which == instance_ &&
                e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                axisChanged(GamepadAxis(e.caxis.axis), e.caxis.value);
            break;
        default:
            break;
        }
    }
}

void GamepadInput::openFirst()
{
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        controller_ = SDL_GameControllerOpen(i);
        if (!controller_)
            continue;
        instance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
        const char *name = SDL_GameControllerName(controller_);
        name_ = name ? QString::fromUtf8(name) : tr("Gamepad");
        raw_.fill(0);
        sent_.fill(-1);
        Q_EMIT connectionChanged(true);
    }
}

void GamepadInput::close()
{
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    instance_ = -1;
    name_.clear();
    raw_.fill(0);
}

void GamepadInput::axisChanged(GamepadAxis axis, int raw)
{
    const std::size_t a = std::size_t(axis);
    raw_[a] = raw;
    Q_EMIT axisMoved(axis, raw);
    const AxisMapping &m = mapping_.axis(axis);
    if (m.channel < 0)
        return;
    const int position = m.position(raw, isTrigger(axis));
    // The reset value -1 lies outside 0..255, so the first position after a reset is never held
    // back here.
    if (position == sent_[a])
        return;
    // Kept before the signal, so that a slot calling setMapping does not have its reset
    // overwritten.
    sent_[a] = position;
    Q_EMIT channelMoved(m.channel, position);
}

} // namespace seq
