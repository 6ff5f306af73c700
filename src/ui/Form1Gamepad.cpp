/*
 * Moves the main window's channel sliders from gamepad axes and adds the menu entry that opens the
 * mapping dialog. Sliders are looked up by object name at each move, but the menu only once, so it
 * must exist before the call. The window owns the returned input, and the settings, if given, must
 * outlive the menu action.
 */
#include "ui/Form1Gamepad.h"

#include "gamepad/GamepadInput.h"
#include "ui/DialogGamepad.h"
#include "ui/Form1.h"
#include "ui/InstrumentControls.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSlider>

namespace seq {

GamepadInput *attachGamepad(Form1 &window, QSettings *settings)
{
    auto *input = new GamepadInput(&window);
    input->setObjectName(QStringLiteral("GamepadInput"));
    if (settings)
        input->setMapping(GamepadMapping::load(*settings));

    QObject::connect(
        input, &GamepadInput::channelMoved, &window, [&window](int channel, int position) {
            // Channel 3, for example, moves the slider named "CWSlide1_3"; a channel without a
            // slider is ignored.
            auto *slide = window.findChild<CWSlide *>(QStringLiteral("CWSlide1_%1").arg(channel));
            // isVisibleTo asks whether the slider would show with the window, so a hidden or
            // minimised window does not stop the gamepad.
            if (!slide || !slide->isVisibleTo(&window) || !slide->isEnabled())
                return;
            // The QSlider itself, as a drag moves it: a value it already has
            // changes nothing, one outside its range is kept within it.
            slide->slider()->setValue(position);
        });

    if (auto *menu = window.findChild<QMenu *>(QStringLiteral("MenuAdvanced"))) {
        QAction *action = menu->addAction(QObject::tr("Gamepad..."));
        action->setObjectName(QStringLiteral("Gamepad"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
        action->setToolTip(QObject::tr("Map the gamepad's sticks and triggers to channels (%1)")
                               .arg(action->shortcut().toString(QKeySequence::NativeText)));
        // The lambda's copies share this one pointer. It becomes null when the dialog is
        // destroyed, and the next trigger then creates another.
        auto dialog = std::make_shared<QPointer<DialogGamepad>>();
        QObject::connect(action, &QAction::triggered, &window, [&window, input, settings, dialog] {
            if (!*dialog)
                *dialog = new DialogGamepad(*input, settings, &window);
            (*dialog)->showMapping(input->mapping());
            (*dialog)->show();
            (*dialog)->raise();
            (*dialog)->activateWindow();
        });
    }
    return input;
}

} // namespace seq
