#pragma once

// SDL's virtual joystick as a gamepad with every axis and button of SDL's
// game controller, for the tests of the gamepad: no device, no window. Only
// the tests that link SDL (those named after the gamepad) include it.

#include "gamepad/GamepadMapping.h"

#include <SDL.h>

namespace seq::test {

class VirtualGamepad {
public:
    VirtualGamepad()
    {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0)
            joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualGamepad() { unplug(); }
    bool isValid() const { return joystick_ != nullptr; }
    // The raw value as the device reports it; a trigger reports -32768 at
    // rest on the joystick and SDL maps it to 0 .. 32767.
    void setAxis(GamepadAxis axis, int value)
    {
        SDL_JoystickSetVirtualAxis(joystick_, int(axis), Sint16(value));
    }
    void unplug()
    {
        if (!joystick_)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        }
    }

private:
    int index_ = -1;
    SDL_Joystick *joystick_ = nullptr;
};

} // namespace seq::test
