#pragma once

// The real program as the program's tests start it: where the build put it,
// and the environment in which it runs offscreen with the driver plugin
// (tests/app/driver) playing the user inside it.

#include <QProcessEnvironment>
#include <QString>

namespace seq::test {

inline const QString kProgram = QStringLiteral(SERVO_TEST_BUILD_DIR "/../servo-sequencer");
inline const QString kPlugins = QStringLiteral(SERVO_TEST_BUILD_DIR "/plugins");

// `environment` with the program offscreen and the driver loaded; it plays
// what SERVO_DRIVER_SCRIPT says.
inline QProcessEnvironment drivenEnvironment(QProcessEnvironment environment)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), kPlugins);
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("servo-driver"));
    return environment;
}

} // namespace seq::test
