// The editor and the timeline under a light and a dark theme (Fusion): the
// labels, the angle read-outs and the plot are measured on what they paint,
// the text's most contrasting pixel against the background it stands on, at
// least 4.5:1; the plot's background is the theme's, and the twelve channels'
// colours stay apart from one another and from the background. A theme that
// changes while the windows are open is followed too.

#include "data/ReadableColour.h"
#include "support/ui/EditingWindow.h"
#include "support/ui/Form1Access.h"
#include "ui/TimelinePainter.h"
#include "ui/TimelinePlot.h"
#include "ui/TimelineWindow.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace seq;
using namespace seq::test;

namespace {

// A dark desktop theme's colours.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2d, 0x2d, 0x2d);
    const QColor text(0xee, 0xee, 0xec);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x98));
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    p.setColor(QPalette::Dark, QColor(0x1b, 0x1b, 0x1b));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x91, 0x91, 0x8f));
    return p;
}

QPalette lightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// The colour most of `image` is, and the contrast to it of the pixel that
// stands out most: a text's background and the text's full colour.
struct Measured {
    QColor background;
    QColor ink;
    double ratio = 0;
};

Measured measure(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most))
            most = it.key();
    Measured m;
    m.background = QColor::fromRgb(most);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), m.background);
        if (ratio > m.ratio) {
            m.ratio = ratio;
            m.ink = QColor::fromRgb(it.key());
        }
    }
    return m;
}

QString describe(const QString &what, const Measured &m)
{
    return QStringLiteral("%1: %2 on %3, %4:1")
        .arg(what, m.ink.name(), m.background.name())
        .arg(m.ratio, 0, 'f', 2);
}

} // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT
private:
    EditingWindow work_;
    QPalette started_;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setStyle(QStringLiteral("Fusion"));
        started_ = QApplication::palette();
    }
    void init() { QSettings().clear(); }
    void cleanup()
    {
        work_.w.reset();
        QApplication::setPalette(started_);
    }

    void everyTextReadsAndTheChannelsStayApart_data()
    {
        QTest::addColumn<QPalette>("opened");
        QTest::addColumn<QPalette>("shown");
        QTest::newRow("light") << lightPalette() << lightPalette();
        QTest::newRow("dark") << darkPalette() << darkPalette();
        QTest::newRow("light, then dark") << lightPalette() << darkPalette();
        QTest::newRow("dark, then light") << darkPalette() << lightPalette();
    }
    void everyTextReadsAndTheChannelsStayApart()
    {
        QFETCH(QPalette, opened);
        QFETCH(QPalette, shown);
        QApplication::setPalette(opened);
        Form1 &w = work_.open();
        TimelineWindow &t = Form1Access::timelineWindow(w);
        t.resize(1000, 460);
        t.show();
        QApplication::setPalette(shown);
        QCoreApplication::processEvents(); // the new theme reaches every widget
        const bool dark = shown.color(QPalette::Window).lightness() < 128;

        // The labels over the sliders, on the frame they stand in.
        Form1Controls &ui = Form1Access::controls(w);
        ui.LabelSequenceName->setText(QStringLiteral("Wave")); // this work's has none
        const QImage frame = ui.FrameMan->grab().toImage();
        for (QLabel *label : {ui.LabelSeq, ui.LabelSequenceName, ui.LabelStep}) {
            const Measured m = measure(frame.copy(label->geometry()));
            QVERIFY2(m.ratio >= kTextContrast, qPrintable(describe(label->objectName(), m)));
            QVERIFY2(colourDifference(m.background, shown.color(QPalette::Window)) < 3,
                     qPrintable(describe(label->objectName(), m)));
        }
        // Their hues are kept: purple, navy and red, lighter on a dark theme.
        const auto hue = [](QLabel *label) {
            return label->palette().color(QPalette::WindowText).hslHue();
        };
        QCOMPARE(hue(ui.LabelSequenceName), 300);
        QCOMPARE(hue(ui.LabelStep), 240);
        QCOMPARE(hue(ui.LabelSeq), 0);
        if (!dark) { // the light look as it was, where it read
            QCOMPARE(ui.LabelSequenceName->palette().color(QPalette::WindowText),
                     QColor(128, 0, 128));
            QCOMPARE(ui.LabelStep->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        }

        // The angle read-outs: their text on their locked grey.
        for (int c = 0; c < kChannels; ++c) {
            TextBox *box = ui.angleBox(c);
            if (!box->isVisible())
                continue;
            const QImage image = box->grab().toImage();
            const Measured m = measure(image.copy(image.rect().adjusted(3, 3, -3, -3)));
            QVERIFY2(m.ratio >= kTextContrast, qPrintable(describe(box->objectName(), m)));
            QVERIFY2(m.background != shown.color(QPalette::Base),
                     qPrintable(box->objectName() + QStringLiteral(" does not look locked")));
        }

        // The plot: the theme's background, its axis texts readable on it.
        TimelinePlot *plot = t.plot();
        const QImage picture = plot->grab().toImage();
        const QRectF area = plot->plotArea();
        {
            // What the window shows is what the plot paints into a picture,
            // there by the painter's own fills (the picture is clipped first).
            QImage direct(plot->size(), QImage::Format_ARGB32_Premultiplied);
            QPainter p(&direct);
            p.setClipRect(direct.rect());
            plot->render(p, plot->size());
            p.end();
            QVERIFY(!plot->hasFocus());
            QCOMPARE(picture.convertToFormat(QImage::Format_RGB32),
                     direct.convertToFormat(QImage::Format_RGB32));
        }
        QCOMPARE(picture.pixelColor(2, picture.height() - 2), shown.color(QPalette::Base));
        const Measured axis = measure(picture.copy(
            QRect(0, int(area.top()) + 2, int(area.left()) - 4, int(area.height()) - 4)));
        QVERIFY2(axis.ratio >= kTextContrast, qPrintable(describe(QStringLiteral("axis"), axis)));
        const Measured strip = measure(
            picture.copy(QRect(int(area.left()) + 2, 1, 240, TimelinePlot::kScrubHeight - 2)));
        QVERIFY2(strip.ratio >= kTextContrast,
                 qPrintable(describe(QStringLiteral("the strip's hint"), strip)));

        // The plot's colours: every text readable on what it is written on,
        // every channel seen on the background and told apart from the others.
        const TimelineColours &ink = plot->frame().colours;
        QCOMPARE(ink.background, shown.color(QPalette::Base));
        QVERIFY(contrastRatio(ink.hintText, ink.strip) >= kTextContrast);
        for (const QColor &text : {ink.axisText, ink.numberText, ink.titleText})
            QVERIFY2(contrastRatio(text, ink.background) >= kTextContrast, qPrintable(text.name()));
        for (int i = 0; i < kChannels; ++i) {
            const QColor colour = ink.channels[std::size_t(i)];
            const double least =
                std::min(kLineContrast, contrastRatio(channelColour(i), Qt::white));
            QVERIFY2(contrastRatio(colour, ink.background) >= least - 0.01,
                     qPrintable(QStringLiteral("Ch%1 %2").arg(i).arg(colour.name())));
            for (int j = i + 1; j < kChannels; ++j) {
                const double apart = colourDifference(colour, ink.channels[std::size_t(j)]);
                QVERIFY2(
                    apart >= 15,
                    qPrintable(QStringLiteral("Ch%1 and Ch%2: %3 apart").arg(i).arg(j).arg(apart)));
            }
        }
        if (!dark) {
            for (int c = 0; c < kChannels; ++c)
                QCOMPARE(ink.channels[std::size_t(c)], channelColour(c));
        }
    }
};

QTEST_MAIN(TestThemeContrast)
#include "tst_themecontrast.moc"
