// The shown sequence at its longest (256 steps) through the real main
// window: how long "Load Buffer" takes, from the "File" menu's action (the
// file dialog answered by a seam) until the step list holds the 256 rows,
// and until it has been drawn; how long the next-sequence button takes to
// show another 256-step sequence; and how long the timeline window takes to
// commit a drag of a step's edge and of a point, from the mouse release on
// its plot until the change is one undo step, and until the plot has been
// drawn again.
//
// Everything is reached as a user reaches it: the window's controls by
// their object names, the mouse on the plot, the undo action's caption as
// the proof of a commit.
//
//   bench_steps [--runs N] [--repeats N]

#include "BenchSupport.h"

#include "data/SequenceData.h"
#include "files/FileFormat.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace seq;
using namespace seq::bench;

namespace {

constexpr int kStepMs = 100;
// The step whose edge and point are dragged: in the middle, so that half the
// sequence follows it.
constexpr int kDraggedStep = kSteps / 2;
constexpr int kChannel0Base = 30;

// Sequences 0 and 1 of 256 steps of kStepMs each, every step distinct.
// Channel 0 stays low and the others high, so a press on channel 0's point
// finds it and a press at the bottom of the plot finds no point at all.
void fillShownSequences(Declaration &d)
{
    for (int i = 0; i < 2; ++i) {
        d.store.StepCount[i] = std::int16_t(kSteps);
        for (int k = 0; k < kSteps; ++k) {
            d.store.Sequences[i].position(0, k) = std::uint8_t(kChannel0Base + (k + i) % 16);
            for (int c = 1; c < kChannels; ++c)
                d.store.Sequences[i].position(c, k) = std::uint8_t(120 + 7 * c + (k + i) % 3);
            d.store.Sequences[i].StepTime[k] = std::int16_t(kStepMs);
        }
    }
}

double msSince(qint64 start)
{
    return double(nowNs() - start) / 1e6;
}

template <typename T> T *named(QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        std::fprintf(stderr, "no %s\n", name);
    return found;
}

TimelineWindow *timelineWindow(Form1 &w)
{
    if (auto *t = w.findChild<TimelineWindow *>(QStringLiteral("TimelineWindow")))
        return t;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<TimelineWindow *>(top))
            return t;
    std::fprintf(stderr, "no timeline window\n");
    return nullptr;
}

// The medians of one run, in ms.
struct RunFigures {
    double load = 0, loadDrawn = 0;
    double next = 0, nextDrawn = 0;
    double edge = 0, edgeDrawn = 0;
    double point = 0, pointDrawn = 0;
};

class Run {
public:
    Run(const QString &file, int repeats)
        : repeats_(repeats)
    {
        dialog_.path = file;
        w_.setMessenger(&messages_);
        w_.setFileDialog(&dialog_);
        w_.show();
        idle(50);
    }

    bool measure(RunFigures &figures)
    {
        list_ = named<QAbstractItemView>(w_, "ListSequence");
        load_ = named<QAction>(w_, "LoadBuffer");
        clearAll_ = named<QPushButton>(w_, "CommandClearAll");
        next_ = named<QPushButton>(w_, "CommandMoreSeq");
        previous_ = named<QPushButton>(w_, "CommandLessSeq");
        sequenceLabel_ = named<QLabel>(w_, "LabelSeq");
        undo_ = named<QAction>(w_, "EditUndo");
        QAction *openTimeline = named<QAction>(w_, "ViewTimeline");
        if (!list_ || !load_ || !clearAll_ || !next_ || !previous_ || !sequenceLabel_ || !undo_ ||
            !openTimeline)
            return false;
        return measureLoad(figures) && measureNext(figures) && openTimelineWith(openTimeline) &&
               measureDrags(figures);
    }

private:
    int rows() const { return shownRows(w_); }

    // "Clear All" empties the list; "Load Buffer" fills it again.
    bool measureLoad(RunFigures &figures)
    {
        QList<double> held, drawn;
        for (int i = 0; i < repeats_; ++i) {
            clearAll_->click();
            idle(5);
            if (rows() != 0) {
                std::fprintf(stderr, "\"Clear All\" left %d rows\n", rows());
                return false;
            }
            messages_.texts.clear();
            const qint64 start = nowNs();
            load_->trigger();
            if (!waitUntil([this] { return rows() == kSteps; }, 10000)) {
                std::fprintf(stderr, "the load left %d rows\n", rows());
                return false;
            }
            held << msSince(start);
            QCoreApplication::processEvents();
            list_->viewport()->repaint();
            drawn << msSince(start);
            if (messages_.texts != QStringList{QStringLiteral("Data Loaded!")})
                return failWith(messages_.texts);
        }
        figures.load = median(held);
        figures.loadDrawn = median(drawn);
        messages_.texts.clear();
        return true;
    }

    // Next sequence and back: each click shows another sequence of 256 steps.
    bool measureNext(RunFigures &figures)
    {
        QList<double> held, drawn;
        for (int i = 0; i < repeats_; ++i) {
            QPushButton *button = i % 2 == 0 ? next_ : previous_;
            const QString before = sequenceLabel_->text();
            const qint64 start = nowNs();
            button->click();
            if (!waitUntil([&] { return rows() == kSteps && sequenceLabel_->text() != before; },
                           10000)) {
                std::fprintf(stderr, "the sequence shown did not change\n");
                return false;
            }
            held << msSince(start);
            QCoreApplication::processEvents();
            list_->viewport()->repaint();
            drawn << msSince(start);
        }
        if (repeats_ % 2 == 1)
            previous_->click();
        figures.next = median(held);
        figures.nextDrawn = median(drawn);
        return messages_.texts.isEmpty() || failWith(messages_.texts);
    }

    bool openTimelineWith(QAction *open)
    {
        open->trigger();
        timeline_ = timelineWindow(w_);
        if (!timeline_)
            return false;
        timeline_->resize(1200, 720);
        timeline_->show();
        plot_ = named<TimelinePlot>(*timeline_, "TimelinePlot");
        if (!plot_)
            return false;
        idle(50);
        plot_->grab(); // laid out and painted: its scale is known
        // About 800 ms across, around the dragged step.
        plot_->setZoom(double(kSteps * kStepMs) / 800.0);
        plot_->setStartMs(kDraggedStep * kStepMs - 300.0);
        plot_->grab();
        return true;
    }

    // One drag from `from` to `to`, then its undo: the times of the release
    // and of the release and the next paint; false unless the release left
    // `caption` on the undo action.
    bool drag(QPoint from, QPoint to, const QString &caption, QList<double> &committed,
              QList<double> &drawn)
    {
        QTest::mousePress(plot_, Qt::LeftButton, {}, from);
        QTest::mouseMove(plot_, to);
        const qint64 start = nowNs();
        QTest::mouseRelease(plot_, Qt::LeftButton, {}, to);
        committed << msSince(start);
        QCoreApplication::processEvents();
        plot_->repaint();
        drawn << msSince(start);
        if (undo_->text() != caption) {
            std::fprintf(stderr, "the drag left \"%s\", not \"%s\"\n", qPrintable(undo_->text()),
                         qPrintable(caption));
            return false;
        }
        undo_->trigger();
        plot_->grab();
        return true;
    }

    bool measureDrags(RunFigures &figures)
    {
        const double bottom = plot_->plotArea().bottom() - 3;
        const double edgeMs = (kDraggedStep + 1) * kStepMs;
        const QPoint edge(qRound(plot_->xOfTime(edgeMs)), qRound(bottom));
        const QPoint edgeTo(qRound(plot_->xOfTime(edgeMs + 120)), qRound(bottom));
        const int position = kChannel0Base + kDraggedStep % 16;
        const double middle = plot_->xOfTime(edgeMs - kStepMs / 2.0);
        const QPoint point(qRound(middle), qRound(plot_->yOfPosition(position)));
        const QPoint pointTo(qRound(middle), qRound(plot_->yOfPosition(position + 40)));

        QList<double> edgeTimes, edgeDrawn, pointTimes, pointDrawn;
        for (int i = 0; i < repeats_; ++i) {
            if (!drag(edge, edgeTo, QStringLiteral("Undo Change Duration"), edgeTimes, edgeDrawn) ||
                !drag(point, pointTo, QStringLiteral("Undo Move Point"), pointTimes, pointDrawn))
                return false;
        }
        figures.edge = median(edgeTimes);
        figures.edgeDrawn = median(edgeDrawn);
        figures.point = median(pointTimes);
        figures.pointDrawn = median(pointDrawn);
        return true;
    }

    static bool failWith(const QStringList &texts)
    {
        std::fprintf(stderr, "messages: %s\n", qPrintable(texts.join(" | ")));
        return false;
    }

    const int repeats_;
    Declaration d_;
    RecordingMessenger messages_;
    FixedFileDialog dialog_;
    Form1 w_{d_};
    QAbstractItemView *list_ = nullptr;
    QAction *load_ = nullptr;
    QPushButton *clearAll_ = nullptr;
    QPushButton *next_ = nullptr;
    QPushButton *previous_ = nullptr;
    QLabel *sequenceLabel_ = nullptr;
    QAction *undo_ = nullptr;
    TimelineWindow *timeline_ = nullptr;
    TimelinePlot *plot_ = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    quietQt(argc, argv);
    QApplication app(argc, argv);
    const int runs = runsOption(app.arguments(), 5);
    const int repeats = countOption(app.arguments(), QStringLiteral("--repeats"), 20);

    QTemporaryDir dir;
    const QString file = dir.filePath("two-long-sequences.dat");
    {
        Declaration d;
        fillShownSequences(d);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            !out.write(files::writeBufferFile(*files::BufferData::from(d.config, d.store)).value()))
            return 1;
    }

    QList<RunFigures> perRun;
    for (int run = 0; run < runs; ++run) {
        Run r(file, repeats);
        RunFigures figures;
        if (!r.measure(figures))
            return 1;
        perRun << figures;
    }
    const auto column = [&perRun](double RunFigures::*figure) {
        QList<double> values;
        for (const RunFigures &f : perRun)
            values << f.*figure;
        return values;
    };
    const QString ms = QStringLiteral("ms");
    heading(QStringLiteral("The shown sequence at %1 steps").arg(kSteps));
    report(QStringLiteral("\"Load Buffer\" until the list holds its rows"),
           column(&RunFigures::load), ms, QString());
    report(QStringLiteral("\"Load Buffer\" until the list is drawn"),
           column(&RunFigures::loadDrawn), ms, QString());
    report(QStringLiteral("next sequence until the list holds its rows"), column(&RunFigures::next),
           ms, QString());
    report(QStringLiteral("next sequence until the list is drawn"), column(&RunFigures::nextDrawn),
           ms, QString());
    report(QStringLiteral("timeline edge drag, commit"), column(&RunFigures::edge), ms, QString());
    report(QStringLiteral("timeline edge drag, commit and plot drawn"),
           column(&RunFigures::edgeDrawn), ms, QString());
    report(QStringLiteral("timeline point drag, commit"), column(&RunFigures::point), ms,
           QString());
    report(QStringLiteral("timeline point drag, commit and plot drawn"),
           column(&RunFigures::pointDrawn), ms, QString());
    note(QStringLiteral("%1 runs of %2 each, the median of each run; load average %3")
             .arg(runs)
             .arg(repeats)
             .arg(loadAverage()));
    return 0;
}
