// How soon the main window's thread takes an event while it works: a probe
// thread posts an event to the window's thread every 5 ms and the delay from
// the post to its handling is recorded. Measured with the window idle,
// during a paced full-image "Program  Seq.", during a 12-channel PC-emulator
// run of 20-ms steps on the paced board, and while the pointer goes in and
// out of the port selector (each mouse enter's own time is reported too).
//
//   bench_responsiveness [--runs N] [--emulator-steps N] [--enters N]

#include "BenchSupport.h"
#include "support/ui/Form1Access.h"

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

// A paced board and its window: `prepare` runs first, then `work` while the
// probe posts; false from `work` means the run failed.
using Prepare = std::function<void(WindowOnBoard &)>;
using Work = std::function<bool(WindowOnBoard &, Run &)>;

Run probed(const Prepare &prepare, const Work &work)
{
    Run run;
    sim::BoardOptions options;
    options.paced = true;
    WindowOnBoard rig(options);
    if (!rig.start())
        return run;
    prepare(rig);
    ProbeReceiver receiver;
    {
        Probe probe(receiver);
        run.ok = work(rig, run);
    }
    run.delaysMs = receiver.delaysMs;
    return run;
}

Run idleRun()
{
    return probed([](WindowOnBoard &) {},
                  [](WindowOnBoard &, Run &) {
                      idle(3000);
                      return true;
                  });
}

Run programRun()
{
    const auto fill = [](WindowOnBoard &rig) {
        fillFullStore(rig.d());
        test::stepList(rig.window()).reloadShownSequence();
    };
    return probed(fill, [](WindowOnBoard &rig, Run &) {
        test::ui(rig.window()).CommandFlash->click();
        return rig.messages().texts.value(rig.messages().texts.size() - 1) ==
               flashtext::programmed();
    });
}

Run emulatorRun(int steps)
{
    const auto fill = [](WindowOnBoard &rig) {
        rig.showPlayedSequence(kChannels, 250, 20);
        rig.clearHistory();
    };
    return probed(fill, [steps](WindowOnBoard &rig, Run &) {
        test::ui(rig.window()).CWButtonEmuPC->click();
        idle(steps * 20);
        test::ui(rig.window()).CWButtonEmuPC->click();
        return rig.received() > 0;
    });
}

// The pointer enters the selector, rests 20 ms, leaves, rests 20 ms.
Run hoverRun(int enters)
{
    return probed([](WindowOnBoard &) {},
                  [enters](WindowOnBoard &rig, Run &run) {
                      QComboBox *combo = test::ui(rig.window()).ComboPort;
                      const QPointF inside(combo->width() / 2.0, combo->height() / 2.0);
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
                      return true;
                  });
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
    const int steps = countOption(args, QStringLiteral("--emulator-steps"), 500);
    const int enters = countOption(args, QStringLiteral("--enters"), 100);
    const std::pair<QString, std::function<Run()>> scenarios[] = {
        {QStringLiteral("window idle"), idleRun},
        {QStringLiteral("hover over the port selector"), [=] { return hoverRun(enters); }},
        {QStringLiteral("12-channel PC emulator, 20-ms steps, board paced"),
         [=] { return emulatorRun(steps); }},
        {QStringLiteral("paced full-image \"Program  Seq.\""), programRun},
    };
    bool ok = true;
    for (const auto &[what, once] : scenarios)
        ok = measure(what, once, runsOption(args, 3)) && ok;
    return ok ? 0 : 1;
}
