#pragma once

// A small screen for window tests that must show how the program copes with
// one: 1600x1000 pixels at a scale factor of 1.5 (1067x667 for the windows),
// set up before the application is made.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace seq::test {

// Points the offscreen platform at a screen described in `dir` and sets the
// scale factor; false when the description cannot be written.
inline bool useSmallScaledScreen(const QTemporaryDir &dir)
{
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"small","x":0,"y":0,"width":1600,"height":1000,)"
                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})") < 0)
        return false;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "1.5");
    return true;
}

} // namespace seq::test
