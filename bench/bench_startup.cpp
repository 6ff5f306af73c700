// Start-up to the main window shown and painted, and resident memory when
// idle.
//
// Each run starts this program again as a child that does what the editor's
// main() does (application, icon, Form1, centred, shown) and reports the
// moment its window is exposed and the moment its first paint is done, so
// the time counts loading the libraries too; then it idles and reports its
// resident memory. The editor itself is
// also started and its resident memory read after it has idled, once as it
// is and once over a settings file of 2 GB (sparse), which it must not read;
// the time SettingsFile takes over that file is measured here as well.
//
//   bench_startup [--runs N]        offscreen unless QT_QPA_PLATFORM is set;
//                                   under xvfb-run with QT_QPA_PLATFORM=xcb
//                                   for a real X server

#include "BenchSupport.h"

#include "data/Declaration.h"
#include "files/SettingsFile.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kIdleMs = 1500;
constexpr qint64 kHugeSettingsBytes = qint64(2) << 30;

// Starts `editor` with `environment`, lets it idle and returns its resident
// memory (MiB; -1 when it did not start).
double editorResidentMiB(const QString &editor, const QProcessEnvironment &environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(editor, {});
    if (!program.waitForStarted(10'000))
        return -1;
    idle(kIdleMs + 500);
    const double rss = residentMiB(program.processId());
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    program.waitForFinished(5000);
    return rss;
}

// Sees the first paint of a widget go by.
class PaintSeen final : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

// The child: main() of the editor, reporting when the window is exposed and
// when its first paint has been done (the paint runs inside the event
// processing that delivers it, so it is done when that returns).
int child(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Servo Sequencer"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/servo-sequencer.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("servo-sequencer"));
    Declaration declaration;
    Form1 window(declaration);
    window.adjustSize();
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    PaintSeen paint;
    window.installEventFilter(&paint);
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("shown %lld\n", static_cast<long long>(nowNs()));
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("painted %lld\n", static_cast<long long>(nowNs()));
    std::fflush(stdout);
    QTimer::singleShot(kIdleMs, &app, [] {
        std::printf("rss %.2f\n", residentMiB(QCoreApplication::applicationPid()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = runsOption(QCoreApplication::arguments(), 7);
    const QString self = QCoreApplication::applicationFilePath();
    const QString editor =
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../servo-sequencer"))
            .absoluteFilePath();

    QList<double> shownMs, paintedMs, childRss, editorRss;
    for (int r = 0; r < runs; ++r) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 start = nowNs();
        process.start(self, {QStringLiteral("--child")});
        if (!process.waitForFinished(30'000)) {
            std::fprintf(stderr, "bench_startup: the child did not finish\n");
            return 1;
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("shown "))
                shownMs << double(line.mid(6).toLongLong() - start) / 1e6;
            else if (line.startsWith("painted "))
                paintedMs << double(line.mid(8).toLongLong() - start) / 1e6;
            else if (line.startsWith("rss "))
                childRss << line.mid(4).toDouble();
        }

        if (QFileInfo::exists(editor)) {
            const double rss = editorResidentMiB(editor, QProcessEnvironment::systemEnvironment());
            if (rss >= 0)
                editorRss << rss;
        }
    }

    // A settings file of 2 GB (sparse): refused on its size, never read.
    QList<double> hugeSettingsMs, hugeEditorRss;
    QTemporaryDir config;
    const QString hugePath =
        config.filePath(QStringLiteral("servo-sequencer/servo-sequencer.conf"));
    {
        QDir().mkpath(QFileInfo(hugePath).path());
        QFile huge(hugePath);
        if (!huge.open(QIODevice::WriteOnly) || !huge.resize(kHugeSettingsBytes)) {
            std::fprintf(stderr, "bench_startup: the 2-GB settings file cannot be made\n");
            return 1;
        }
    }
    QProcessEnvironment hugeEnvironment = QProcessEnvironment::systemEnvironment();
    hugeEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    for (int r = 0; r < runs; ++r) {
        const qint64 start = nowNs();
        {
            SettingsFile file(hugePath);
            if (!file.usesDefaults()) {
                std::fprintf(stderr, "bench_startup: the 2-GB settings file was used\n");
                return 1;
            }
        }
        hugeSettingsMs << double(nowNs() - start) / 1e6;
        if (QFileInfo::exists(editor)) {
            const double rss = editorResidentMiB(editor, hugeEnvironment);
            if (rss >= 0)
                hugeEditorRss << rss;
        }
    }
    if (QFileInfo(hugePath).size() != kHugeSettingsBytes) {
        std::fprintf(stderr, "bench_startup: the 2-GB settings file was written\n");
        return 1;
    }
    heading(QStringLiteral("Start-up, platform %1").arg(qEnvironmentVariable("QT_QPA_PLATFORM")));
    report(QStringLiteral("process start to main window shown"), shownMs, QStringLiteral("ms"),
           QStringLiteral("< 400 ms"));
    report(QStringLiteral("process start to first paint of the main window"), paintedMs,
           QStringLiteral("ms"), QStringLiteral("< 150 ms"));
    report(QStringLiteral("resident memory when idle (main() replica)"), childRss,
           QStringLiteral("MiB"), QStringLiteral("< 80 MB"));
    if (!editorRss.isEmpty())
        report(QStringLiteral("resident memory when idle (servo-sequencer)"), editorRss,
               QStringLiteral("MiB"), QStringLiteral("< 80 MB"));
    report(QStringLiteral("SettingsFile over a 2-GB sparse settings file"), hugeSettingsMs,
           QStringLiteral("ms"), QStringLiteral("< 10 ms"));
    if (!hugeEditorRss.isEmpty())
        report(QStringLiteral("resident memory when idle, 2-GB settings file (servo-sequencer)"),
               hugeEditorRss, QStringLiteral("MiB"), QStringLiteral("< 80 MB"));
    return shownMs.size() == runs ? 0 : 1;
}
