// How soon the main window's thread takes an event while it works: a probe
// thread posts an event to the window's thread every 5 ms and the delay from
// the post to its handling is recorded. Measured with the window idle,
// during a paced full-image "Program  Seq.", during a 12-channel PC-emulator
// run of 20-ms steps on the paced board, and while the pointer goes in and
// out of the port selector (each mouse enter's own time is reported too).
//
//   bench_responsiveness [--runs N] [--emulator-steps N] [--enters N]

#include "BenchSupport.h"

#include "data/SequenceData.h"
#include "flash/FlashTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr qint64 kProbePeriodNs = 5'000'000;

class ProbeEvent final : public QEvent {
public:
    static QEvent::Type kind()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    explicit ProbeEvent(qint64 postedNs)
        : QEvent(kind())
        , postedNs(postedNs)
    {
    }
    const qint64 postedNs;
};

// Lives in the window's thread and records each probe's delay.
class ProbeReceiver final : public QObject {
public:
    QList<double> delaysMs;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != ProbeEvent::kind())
            return QObject::event(e);
        delaysMs << double(nowNs() - static_cast<ProbeEvent *>(e)->postedNs) / 1e6;
        return true;
    }
};

// Posts a probe every 5 ms from a thread of its own while it lives.
class Probe {
public:
    explicit Probe(ProbeReceiver &receiver)
        : thread_([this, &receiver] { run(receiver); })
    {
    }
    ~Probe()
    {
        stop_ = true;
        thread_.join();
        // Whatever is still posted is taken now, so no probe is lost.
        QCoreApplication::sendPostedEvents();
    }

private:
    void run(ProbeReceiver &receiver)
    {
        qint64 next = nowNs();
        while (!stop_) {
            next += kProbePeriodNs;
            timespec due{};
            due.tv_sec = time_t(next / 1'000'000'000);
            due.tv_nsec = long(next % 1'000'000'000);
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            QCoreApplication::postEvent(&receiver, new ProbeEvent(nowNs()));
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Run {
    QList<double> delaysMs;
    QList<double> enterMs; // hover only: each mouse enter's handling
    bool ok = false;
};

Run idleRun()
{
    Run run;
    sim::BoardOptions options;
    options.paced = true;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    ProbeReceiver receiver;
    {
        Probe probe(receiver);
        idle(3000);
    }
    run.delaysMs = receiver.delaysMs;
    run.ok = true;
    return run;
}

Run programRun()
{
    Run run;
    sim::BoardOptions options;
    options.paced = true;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    fillFullStore(rig.d());
    DataToBuffer(rig.d(), rig.window().stepList());
    ProbeReceiver receiver;
    {
        Probe probe(receiver);
        rig.window().CommandFlash->click();
    }
    run.delaysMs = receiver.delaysMs;
    run.ok = rig.messages().texts.value(rig.messages().texts.size() - 1) == flashtext::programmed();
    return run;
}

Run emulatorRun(int steps)
{
    Run run;
    sim::BoardOptions options;
    options.paced = true;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    Form1 &w = rig.window();
    Declaration &d = rig.d();
    d.ChannelCount = kChannels;
    w.ConfigRefresh();
    fillPlayedSequence(d, 250, 20);
    DataToBuffer(d, w.stepList());
    rig.clearHistory();
    ProbeReceiver receiver;
    {
        Probe probe(receiver);
        w.CWButtonEmuPC->click();
        idle(steps * 20);
        w.CWButtonEmuPC->click();
    }
    run.delaysMs = receiver.delaysMs;
    run.ok = rig.received() > 0;
    return run;
}

// The pointer enters the selector, rests 20 ms, leaves, rests 20 ms.
Run hoverRun(int enters)
{
    Run run;
    sim::BoardOptions options;
    options.paced = true;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    QComboBox *combo = rig.window().ComboPort;
    const QPointF inside(combo->width() / 2.0, combo->height() / 2.0);
    ProbeReceiver receiver;
    {
        Probe probe(receiver);
        for (int i = 0; i < enters; ++i) {
            QEnterEvent enter(inside, combo->mapTo(combo->window(), inside),
                              combo->mapToGlobal(inside));
            const qint64 start = nowNs();
            QCoreApplication::sendEvent(combo, &enter);
            run.enterMs << double(nowNs() - start) / 1e6;
            idle(20);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(combo, &leave);
            idle(20);
        }
    }
    run.delaysMs = receiver.delaysMs;
    run.ok = true;
    return run;
}

bool measure(const QString &what, const std::function<Run()> &once, int runs)
{
    QList<double> p50, p99, worst, enter50, enter99;
    for (int r = 0; r < runs; ++r) {
        const Run run = once();
        if (!run.ok || run.delaysMs.isEmpty()) {
            std::fprintf(stderr, "bench_responsiveness: %s did not complete\n", qPrintable(what));
            return false;
        }
        p50 << percentile(run.delaysMs, 50);
        p99 << percentile(run.delaysMs, 99);
        worst << percentile(run.delaysMs, 100);
        if (!run.enterMs.isEmpty()) {
            enter50 << percentile(run.enterMs, 50);
            enter99 << percentile(run.enterMs, 99);
        }
    }
    heading(QStringLiteral("Delay of an event posted every 5 ms, %1").arg(what));
    const QString ms = QStringLiteral("ms");
    report(QStringLiteral("delay p50"), p50, ms, {});
    report(QStringLiteral("delay p99"), p99, ms, QStringLiteral("< 2 ms"));
    report(QStringLiteral("delay max"), worst, ms, {});
    if (!enter50.isEmpty()) {
        report(QStringLiteral("mouse enter on the port selector, p50"), enter50, ms,
               QStringLiteral("< 5 ms"));
        report(QStringLiteral("mouse enter on the port selector, p99"), enter99, ms,
               QStringLiteral("< 5 ms"));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = runsOption(args, 3);
    const int steps = countOption(args, QStringLiteral("--emulator-steps"), 500);
    const int enters = countOption(args, QStringLiteral("--enters"), 100);
    bool ok = measure(QStringLiteral("window idle"), idleRun, runs);
    ok = measure(
             QStringLiteral("hover over the port selector"), [=] { return hoverRun(enters); },
             runs) &&
         ok;
    ok = measure(
             QStringLiteral("12-channel PC emulator, 20-ms steps, board paced"),
             [=] { return emulatorRun(steps); }, runs) &&
         ok;
    ok = measure(QStringLiteral("paced full-image \"Program  Seq.\""), programRun, runs) && ok;
    return ok ? 0 : 1;
}
