// The timeline's plot paints its opaque rectangles into a picture in memory
// by itself; here every pixel of that is held to what the painter draws for
// the same rectangles (the painter's own fills are what a picture gets that
// is clipped before it is painted), over sequences that fill the plot.

#include "data/Declaration.h"
#include "timeline/TimelineModel.h"
#include "ui/TimelinePainter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace seq;

namespace {

// Builds 256 steps whose positions, lengths and breaks come from the step and channel numbers
// alone, so each run paints the same plot.
TimelineModel sequenceOf(bool jumps)
{
    TimelineSequence sequence;
    sequence.channels = TimelineChannels::from(Configuration());
    sequence.channels.limitMin.fill(-100);
    sequence.channels.limitMax.fill(90);
    for (int k = 0; k < 256; ++k) {
        TimelineStep step;
        for (int c = 0; c < kChannels; ++c) {
            // Neither form yields 0 or overflows a byte: jumps lie in 1 to 255 (channel 0 goes 1,
            // 98, 195, 37), the sine in 38 to 218 with a period of 48 steps, each channel one
            // radian ahead of the one before.
            step.position[std::size_t(c)] = std::uint8_t(
                jumps ? 1 + (k * 97 + c * 31) % 255
                      : 128 + std::lround(90 * std::sin(2 * std::numbers::pi * k / 48 + c)));
        }
        // Lengths are multiples of 20 ms from 20 to 300 (20, 160, 300, 140 and so on); 7 and 15
        // share no factor, so 15 steps in a row have 15 different lengths.
        step.durationMs = 20 * (1 + (k * 7) % 15);
        step.breakSet = k % 40 == 7;
        sequence.steps.push_back(step);
    }
    return TimelineModel(sequence);
}

} // namespace

class TestTimelinePainter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownFillsDrawWhatThePainterDraws_data()
    {
        QTest::addColumn<bool>("jumps");
        QTest::addColumn<bool>("marks"); // selection, play, grid, markers, steps off the grid
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("zoom");  // the part shown, of the whole
        QTest::addColumn<QPoint>("shift"); // where the plot stands in the picture
        QTest::newRow("smooth") << false << false << false << 1.0 << QPoint();
        QTest::newRow("jumps") << true << false << false << 1.0 << QPoint();
        QTest::newRow("jumps, every mark") << true << true << false << 1.0 << QPoint();
        QTest::newRow("smooth, every mark, dark") << false << true << true << 1.0 << QPoint();
        QTest::newRow("jumps zoomed in, shifted") << true << true << false << 0.1 << QPoint(7, 13);
    }
    void ownFillsDrawWhatThePainterDraws()
    {
        QFETCH(bool, jumps);
        QFETCH(bool, marks);
        QFETCH(bool, dark);
        QFETCH(double, zoom);
        QFETCH(QPoint, shift);
        const TimelineModel model = sequenceOf(jumps);
        const std::vector<TooShortStep> tooShort = model.tooShortSteps();
        // Without a too short step the comparison would pass with none of them ever painted.
        QVERIFY(!tooShort.empty());
        TimelineFrame frame;
        // The frame holds only pointers to the model and the list, so both must outlive the calls
        // to picture().
        frame.model = &model;
        frame.tooShort = &tooShort;
        frame.shown.fill(true);
        // Zoomed to 0.1, the plot shows 37 % to 47 % of the whole. Going by the durations alone
        // that is about 15103 to 19185 ms of 40820, and step 100 starts at 16100, so the marks set
        // below stay in view.
        frame.startMs = zoom < 1 ? model.totalMs() * 0.37 : 0;
        frame.totalMs = model.totalMs() * zoom;
        if (marks) {
            frame.selected = 100;
            frame.played = 101;
            frame.scrubMs = model.stepStartMs(102) + 5.0;
            frame.playMs = model.stepStartMs(101) + 3.0;
            frame.offGrid = {3, 60, 99, 200};
            frame.grid = {120, 0};
            for (qint64 ms = 250; ms < model.totalMs(); ms += 1000)
                frame.markers << ms;
        }
        if (dark)
            frame.colours = TimelineColours::on(QColor(0x2d, 0x2d, 0x2d), QColor(0xee, 0xee, 0xec));

        const QSize size(1200, 500);
        const auto picture = [&](bool clippedFirst) {
            QImage image(size + QSize(shift.x(), shift.y()), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels; with one known colour, a fill that strays into
            // the margin left by the shift shows up as a difference.
            image.fill(Qt::magenta);
            QPainter p(&image);
            // The clip covers the whole picture and cuts nothing off; set before the translation,
            // it is in the picture's own coordinates.
            if (clippedFirst)
                p.setClipRect(image.rect());
            p.translate(shift);
            TimelinePainter::paint(p, size, frame);
            return image;
        };
        const QImage own = picture(false);
        const QImage painters = picture(true);
        QCOMPARE(own.size(), painters.size());
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                // QFAIL returns from the test, so only the first differing pixel is reported, row
                // by row from the top.
                if (own.pixel(x, y) != painters.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3, the painter %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(own.pixel(x, y), 8, 16)
                                         .arg(painters.pixel(x, y), 8, 16)));
            }
        }
    }
};

QTEST_MAIN(TestTimelinePainter)
#include "tst_timelinepainter.moc"
