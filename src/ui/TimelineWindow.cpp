#include "ui/TimelineWindow.h"

#include "controllers/TimelineController.h"
#include "data/SequenceData.h"
#include "files/SettingsFile.h"
#include "seams/FileDialog.h"
#include "seams/Messenger.h"
#include "ui/TimelinePlot.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRole.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QSvgGenerator>
#include <QVBoxLayout>

namespace seq {

namespace {

// The widest a channel's label is shown in the legend, in average characters.
constexpr int kLegendChars = 10;

// A short stroke in the channel's colour and line style, for the legend.
QIcon channelIcon(int channel)
{
    QPixmap pixmap(22, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(channelColour(channel), 2.5, channelLineStyle(channel)));
    p.drawLine(1, 6, 21, 6);
    return QIcon(pixmap);
}

} // namespace

QString timelineGeometryKey()
{
    return QStringLiteral("timeline/geometry");
}

QString timelineSpeedKey()
{
    return QStringLiteral("timeline/servoSpeed");
}

TimelineWindow::TimelineWindow(TimelineController &controller, FileDialog *&dialog,
                               Messenger *&messenger, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , controller_(controller)
    , dialog_(dialog)
    , messenger_(messenger)
{
    setObjectName(QStringLiteral("TimelineWindow"));
    setWindowTitle(QStringLiteral("Sequence Timeline"));
    reportAsWindow(staticMetaObject);

    auto *legend = new QHBoxLayout;
    legend->setSpacing(4);
    for (int c = 0; c < kChannels; ++c) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("TimelineLegend_%1").arg(c));
        box->setIcon(channelIcon(c));
        box->setChecked(controller_.channelShown(c));
        connect(box, &QCheckBox::toggled, this,
                [this, c](bool on) { controller_.setChannelShown(c, on); });
        legend_[std::size_t(c)] = box;
        legend->addWidget(box);
    }
    legend->addStretch(1);

    auto *speedLabel = new QLabel(QStringLiteral("Servo speed (s / 60\u00B0)"), this);
    speed_ = new QDoubleSpinBox(this);
    speed_->setObjectName(QStringLiteral("TimelineServoSpeed"));
    speed_->setAccessibleName(QStringLiteral("Servo speed (s / 60\u00B0)"));
    speed_->setToolTip(QStringLiteral("Seconds the servos take to turn 60\u00B0"));
    speed_->setRange(ServoSpeed::kFastest, ServoSpeed::kSlowest);
    speed_->setDecimals(2);
    speed_->setSingleStep(0.01);
    speedLabel->setBuddy(speed_);
    QSettings &settings = programSettings();
    speed_->setValue(settings.value(timelineSpeedKey(), ServoSpeed::kDefault).toDouble());
    controller_.setServoSpeed(speed_->value());
    connect(speed_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        controller_.setServoSpeed(value);
        programSettings().setValue(timelineSpeedKey(), value);
    });

    export_ = new QPushButton(QStringLiteral("Export Picture..."), this);
    export_->setObjectName(QStringLiteral("TimelineExport"));
    export_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    export_->setToolTip(QStringLiteral("Save the plot as a PNG or SVG picture (Ctrl+P)"));
    connect(export_, &QPushButton::clicked, this, &TimelineWindow::exportPicture);

    auto *bar = new QHBoxLayout;
    bar->addLayout(legend, 1);
    bar->addWidget(speedLabel);
    bar->addWidget(speed_);
    bar->addWidget(export_);

    plot_ = new TimelinePlot(controller_, this);
    plot_->setToolTip(QStringLiteral(
        "Click a step to select it, double-click to send it; drag a step's right edge to "
        "change its duration, a point to move it, the strip along the top to play through "
        "the sequence; Left/Right/Home/End select steps"));
    tooShort_ = new QListWidget(this);
    tooShort_->setObjectName(QStringLiteral("TimelineTooShort"));
    tooShort_->setAccessibleName(QStringLiteral("Steps too short"));
    tooShort_->setMinimumWidth(tooShort_->fontMetrics().horizontalAdvance(QStringLiteral(
                                   "Step 255, Shoulder: needs 318 ms, lasts 100 ms")) +
                               24);
    tooShort_->setToolTip(QStringLiteral("Steps that end before a servo arrives; click one to "
                                         "select it"));
    connect(tooShort_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        controller_.activateTooShortEntry(tooShort_->row(item));
    });
    connect(tooShort_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        controller_.activateTooShortEntry(tooShort_->row(item));
    });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("TimelineSplitter"));
    splitter->addWidget(plot_);
    splitter->addWidget(tooShort_);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(&controller_, &TimelineController::timelineChanged, this, [this] {
        refreshLegend();
        refreshTooShort();
    });
    connect(&controller_, &TimelineController::stepPreviewed, this,
            &TimelineWindow::refreshTooShort);
    refreshLegend();
    refreshTooShort();

    resize(1000, 460);
    restoreGeometry(settings.value(timelineGeometryKey()).toByteArray());
}

TimelineWindow::~TimelineWindow()
{
    if (isVisible())
        saveGeometryNow();
}

void TimelineWindow::refreshLegend()
{
    const TimelineModel &model = controller_.model();
    for (int c = 0; c < kChannels; ++c) {
        QCheckBox *box = legend_[std::size_t(c)];
        // A long label is cut short here, the whole of it in the tooltip, so
        // that twelve labels of 255 characters keep the window on a screen.
        const QString label = model.label(c);
        const QString shown = box->fontMetrics().elidedText(
            label, Qt::ElideRight, box->fontMetrics().averageCharWidth() * kLegendChars);
        box->setText(shown);
        box->setToolTip(shown == label ? QString() : label);
        box->setAccessibleName(QStringLiteral("Show %1").arg(label));
        box->setVisible(c < model.channelCount());
    }
}

void TimelineWindow::refreshTooShort()
{
    const QStringList &texts = controller_.tooShortListing();
    if (texts == shownTexts_)
        return;
    shownTexts_ = texts;
    tooShort_->clear();
    tooShort_->addItems(texts);
}

bool TimelineWindow::savePicture(const QString &path)
{
    const QSize size = plot_->size().isEmpty() ? plot_->sizeHint() : plot_->size();
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        plot_->render(painter, size);
        return painter.end();
    }
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    plot_->render(painter, size);
    painter.end();
    return image.save(path, "PNG");
}

void TimelineWindow::exportPicture()
{
    FileDialogSettings &settings = dialog_->settings();
    settings.cancelError = false;
    settings.filter = QStringLiteral("PNG Picture (*.png)|*.png|SVG Picture (*.svg)|*.svg");
    settings.filterIndex = 1;
    settings.defaultExt = QStringLiteral("png");
    settings.fileName = QStringLiteral("timeline.png");
    settings.flags = 0;
    if (!dialog_->showSave())
        return;
    QString path = settings.fileName;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    if (!savePicture(path))
        messenger_->inform(
            programTitle(),
            QStringLiteral("Picture Not Saved!\n%1").arg(QFileInfo(path).filePath()));
}

void TimelineWindow::saveGeometryNow()
{
    programSettings().setValue(timelineGeometryKey(), saveGeometry());
}

void TimelineWindow::closeEvent(QCloseEvent *event)
{
    saveGeometryNow();
    event->accept();
}

void TimelineWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitToScreens(*this); // the place remembered may be off every screen now
}

void TimelineWindow::hideEvent(QHideEvent *event)
{
    saveGeometryNow();
    QWidget::hideEvent(event);
}

} // namespace seq
