/*
 * Builds the main window over the rig's own declaration, swaps in its recording messenger, fake
 * file dialog and "Quit" counter, and drives the window through object names and Qt signals.
 */
#include "support/ui/WindowRig.h"

#include <QComboBox>
#include <QTest>

namespace seq::test {

WindowRig::WindowRig()
    : window_(std::make_unique<Form1>(d))
    , w(*window_)
{
    w.setMessenger(&messenger);
    w.setFileDialog(&dialog);
    w.setEndProgram([this] { ++ended; });
}

WindowRig::~WindowRig() = default;

QAction *WindowRig::action(const char *name) const
{
    return w.findChild<QAction *>(QLatin1String(name));
}

void WindowRig::pickPort(int n)
{
    auto *ports = w.findChild<QComboBox *>(QStringLiteral("ComboPort"));
    if (ports == nullptr) {
        qWarning("the main window has no port selector");
        return;
    }
    ports->setCurrentIndex(n - 1);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent
    // by hand.
    Q_EMIT ports->activated(n - 1);
}

bool WindowRig::show(bool active)
{
    w.show();
    if (!active)
        return QTest::qWaitForWindowExposed(&w);
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace seq::test
