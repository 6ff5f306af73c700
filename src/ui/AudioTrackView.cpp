#include "ui/AudioTrackView.h"

#include "controllers/AudioTrackController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace seq {

namespace {

constexpr qint64 kKeyStepMs = 10;
constexpr qint64 kShiftKeyStepMs = 100;
// The farthest a sound may start from the timeline's zero, either way.
constexpr int kMostOffsetMs = 3600 * 1000;

} // namespace

AudioTrackView::AudioTrackView(audio::AudioTrack &track, QWidget *parent)
    : QWidget(parent)
    , track_(track)
{
    setObjectName(QStringLiteral("AudioTrack"));
    setAccessibleName(tr("Audio track"));
    setToolTip(tr("The sound under the timeline: drag it, or press Left or Right (with Shift: "
                  "100 ms), to move it along"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&track_, &audio::AudioTrack::changed, this, [this] {
        describe();
        update();
    });
    describe();
}

void AudioTrackView::describe()
{
    setAccessibleDescription(track_.description());
}

void AudioTrackView::setVisibleRange(double fromMs, double toMs)
{
    if (!(toMs > fromMs) || (fromMs == fromMs_ && toMs == toMs_))
        return;
    fromMs_ = fromMs;
    toMs_ = toMs;
    update();
}

void AudioTrackView::setMargins(int left, int right)
{
    leftMargin_ = std::max(0, left);
    rightMargin_ = std::max(0, right);
    update();
}

void AudioTrackView::setPlayPosition(std::optional<double> ms)
{
    if (ms == playMs_)
        return;
    playMs_ = ms;
    update();
}

void AudioTrackView::setPreviewMarkers(const QList<qint64> &times)
{
    // Sizes first: Qt 6.4 compares two empty lists with a null pointer.
    if (times.size() == previewMarkers_.size() && (times.isEmpty() || times == previewMarkers_))
        return;
    previewMarkers_ = times;
    update();
}

double AudioTrackView::msPerPixel() const
{
    const int span = std::max(1, width() - leftMargin_ - rightMargin_);
    return (toMs_ - fromMs_) / span;
}

double AudioTrackView::xOfTime(double ms) const
{
    return leftMargin_ + (ms - fromMs_) / msPerPixel();
}

double AudioTrackView::timeOfX(double x) const
{
    return fromMs_ + (x - leftMargin_) * msPerPixel();
}

qint64 AudioTrackView::shownOffset() const
{
    return dragOffset_.value_or(track_.state().offsetMs);
}

void AudioTrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    render(painter, size());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void AudioTrackView::render(QPainter &painter, QSize size) const
{
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
    const int left = leftMargin_;
    const int columns = std::max(0, size.width() - leftMargin_ - rightMargin_);
    const double middle = size.height() / 2.0;
    const double half = std::max(1.0, size.height() / 2.0 - 2);
    const audio::AudioTrackState &state = track_.state();
    const double perPixel = (toMs_ - fromMs_) / std::max(1, columns);

    if (state.hasSound() && columns > 0) {
        const std::vector<audio::Peak> peaks = state.envelope->columns(
            fromMs_, fromMs_ + perPixel * columns, columns, double(shownOffset()));
        std::vector<QLineF> lines;
        lines.reserve(peaks.size());
        for (int c = 0; c < columns; ++c) {
            const audio::Peak &peak = peaks[size_t(c)];
            if (peak.high == 0 && peak.low == 0)
                continue;
            const double x = left + c + 0.5;
            lines.emplace_back(x, middle - peak.high * half, x, middle - peak.low * half + 1);
        }
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.drawLines(lines.data(), int(lines.size()));
    } else {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(QPoint(left, 0), QSize(columns, size.height())), Qt::AlignCenter,
                         state.path.isEmpty() ? tr("No sound")
                                              : tr("%1 is missing").arg(state.path));
    }

    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(QPointF(left, middle), QPointF(left + columns, middle));
    painter.setPen(QPen(palette().color(QPalette::Link), 1, Qt::DashLine));
    for (qint64 marker : state.markers.times()) {
        const double x = left + (double(marker) - fromMs_) / perPixel;
        if (x >= left && x <= left + columns)
            painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    painter.setPen(QPen(palette().color(QPalette::Link), 2, Qt::DotLine));
    for (qint64 marker : previewMarkers_) {
        const double x = left + (double(marker) - fromMs_) / perPixel;
        if (x >= left && x <= left + columns)
            painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    if (playMs_) {
        const double x = left + (*playMs_ - fromMs_) / perPixel;
        painter.setPen(QPen(palette().color(QPalette::Text), 1));
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
}

void AudioTrackView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !track_.state().hasSound()) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragStartX_ = event->position().x();
    dragStartOffset_ = track_.state().offsetMs;
    event->accept();
}

void AudioTrackView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragStartX_)
        return;
    const double moved = (event->position().x() - *dragStartX_) * msPerPixel();
    dragOffset_ =
        std::clamp<qint64>(dragStartOffset_ + std::llround(moved), -kMostOffsetMs, kMostOffsetMs);
    update();
}

void AudioTrackView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragStartX_)
        return;
    mouseMoveEvent(event);
    const std::optional<qint64> chosen = dragOffset_;
    dragStartX_.reset();
    dragOffset_.reset();
    update();
    if (chosen && *chosen != track_.state().offsetMs)
        Q_EMIT offsetChosen(*chosen);
}

void AudioTrackView::keyPressEvent(QKeyEvent *event)
{
    const qint64 step = event->modifiers() & Qt::ShiftModifier ? kShiftKeyStepMs : kKeyStepMs;
    if (!track_.state().hasSound() ||
        (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qint64 offset = track_.state().offsetMs + (event->key() == Qt::Key_Left ? -step : step);
    Q_EMIT offsetChosen(std::clamp<qint64>(offset, -kMostOffsetMs, kMostOffsetMs));
}

AudioTrackPanel::AudioTrackPanel(AudioTrackController &controller, QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , view_(new AudioTrackView(controller.track(), this))
    , offset_(new QSpinBox(this))
{
    setObjectName(QStringLiteral("AudioTrackPanel"));
    auto *label = new QLabel(tr("Audio offset (ms)"), this);
    label->setBuddy(offset_);
    offset_->setObjectName(QStringLiteral("AudioOffset"));
    offset_->setAccessibleName(tr("Audio offset (ms)"));
    offset_->setToolTip(tr("Where the sound starts on the timeline, in ms; type a value and "
                           "press Enter, or use Up and Down"));
    offset_->setRange(-kMostOffsetMs, kMostOffsetMs);
    offset_->setKeyboardTracking(false);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(offset_);
    row->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(view_, 1);

    connect(view_, &AudioTrackView::offsetChosen, &controller_, &AudioTrackController::setOffset);
    connect(offset_, &QSpinBox::valueChanged, this, [this](int ms) {
        if (ms != controller_.track().state().offsetMs)
            controller_.setOffset(ms);
    });
    connect(&controller_.track(), &audio::AudioTrack::changed, this, &AudioTrackPanel::showOffset);
    showOffset();
}

void AudioTrackPanel::showOffset()
{
    const audio::AudioTrackState &state = controller_.track().state();
    const QSignalBlocker blocker(offset_);
    offset_->setValue(int(state.offsetMs));
    offset_->setEnabled(state.hasSound());
}

} // namespace seq
