#pragma once

// The gamepad in the main window: "Gamepad" (Ctrl+G) in the "Advanced" menu
// opens DialogGamepad, and each move of a mapped axis sets the channel's
// slider as a drag of it does (only a shown channel's slider, within its
// range), so the board, the boxes and a recording follow as they follow a
// hand. The mapping comes from `settings` (nullptr: the defaults, kept for
// the window's life only).

class QSettings;

namespace seq {

class Form1;
class GamepadInput;

// Creates the gamepad input as a child of `window`.
GamepadInput *attachGamepad(Form1 &window, QSettings *settings);

} // namespace seq
