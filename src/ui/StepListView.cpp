/*
 * Shows the steps with a strip of row numbers at the left and reports keys and mouse actions as
 * signals that carry the current row. The selection model belongs to the steps, so code outside
 * the view can change the selection; adoptAnchor then brings the view's own starting point for
 * Shift extensions into line. handlingInput_ marks the time in which Qt handles a key or the
 * mouse, adoptingAnchor_ the time in which the anchor is being moved. The strip does not scroll by
 * itself but is painted from the view's row rectangles.
 */
#include "ui/StepListView.h"

#include "data/StepListModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace seq {

// The strip at the list's left, outside its viewport, where the step
// numbers are painted.
class StepListView::Gutter : public QWidget {
public:
    explicit Gutter(StepListView *list)
        : QWidget(list)
        , list_(list)
    {
        setObjectName(QStringLiteral("ListSequenceGutter"));
        // Mouse events over the strip pass through to the list beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        list_->paintGutter(painter, event->rect());
    }

private:
    StepListView *list_;
};

StepListView::StepListView(QWidget *parent)
    : QListView(parent)
    , gutter_(new Gutter(this))
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keeps the rows clear of the strip, which is a child of the list and not of the viewport. The
    // margin and placeGutter must use the same width.
    setViewportMargins(gutterWidth(), 0, 0, 0);
    placeGutter();
}

void StepListView::setSteps(StepListModel *steps)
{
    setModel(steps);
    // setModel has given the view a selection model of its own. Qt does not delete it when another
    // takes its place, so it is fetched before the exchange and deleted after it.
    QItemSelectionModel *own = selectionModel();
    setSelectionModel(steps->selectionModel());
    delete own;
    QItemSelectionModel *selection = steps->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this, &StepListView::adoptAnchor);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &StepListView::adoptAnchor);
}

int StepListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QItemSelectionModel::SelectionFlags StepListView::selectionCommand(const QModelIndex &index,
                                                                   const QEvent *event) const
{
    // setCurrentIndex asks here what to do with the selection. NoUpdate lets adoptAnchor move the
    // current row without disturbing the selected range.
    if (adoptingAnchor_)
        return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}

void StepListView::adoptAnchor()
{
    // During input the view keeps its own starting point. The second flag stops the two moves
    // below, which raise currentChanged themselves, from calling this again.
    if (handlingInput_ || adoptingAnchor_ || !model())
        return;
    const QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return;
    // The far end of the selected range around the current row.
    int first = current.row();
    int last = current.row();
    while (first > 0 && selectionModel()->isRowSelected(first - 1))
        --first;
    while (last + 1 < model()->rowCount() && selectionModel()->isRowSelected(last + 1))
        ++last;
    // With rows 2 to 5 selected and row 5 current, the anchor is 2, so the next Shift+Down selects
    // 2 to 6. With row 2 current the anchor is 5.
    const int anchor = current.row() == first ? last : first;
    adoptingAnchor_ = true;
    // The view's own current index sets where the next extension starts;
    // with no update of the selection, only the current row moves, and back.
    setCurrentIndex(model()->index(anchor, 0));
    // Goes to the selection model directly, because the view's setCurrentIndex would move the
    // starting point back too.
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    adoptingAnchor_ = false;
}

int StepListView::gutterWidth() const
{
    // The widest step number, "255", and a little room on both sides.
    return fontMetrics().horizontalAdvance(QStringLiteral("255")) + 8;
}

void StepListView::placeGutter()
{
    const QRect inside = contentsRect();
    // The strip starts at the same height as the viewport, so paintGutter can use the y values of
    // visualRect unchanged. Taking the viewport's height keeps it clear of a horizontal scroll
    // bar.
    gutter_->setGeometry(inside.left(), inside.top(), gutterWidth(), viewport()->height());
}

void StepListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Placed after the base class has run, since the height is read from the viewport.
    placeGutter();
}

void StepListView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    // Whatever repaints rows (a scroll, new rows, a selection) repaints their
    // numbers too, and only theirs.
    const QRect rows = event->rect();
    gutter_->update(0, rows.top(), gutter_->width(), rows.height());
}

void StepListView::paintGutter(QPainter &painter, const QRect &area) const
{
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(gutter_->width() - 1, area.top(), gutter_->width() - 1, area.bottom());
    painter.setPen(palette().color(QPalette::WindowText));
    if (!model())
        return;
    const int rows = model()->rowCount();
    // Starts at the topmost visible row, so a long list costs only what is in view. Where no row
    // lies at that point, row() is -1 and the loop starts at 0.
    const int first = std::max(0, indexAt(QPoint(1, 1)).row());
    for (int r = first; r < rows; ++r) {
        const QRect rect = visualRect(model()->index(r, 0));
        if (rect.top() > viewport()->height())
            break;
        const QRect number(0, rect.top(), gutter_->width() - 4, rect.height());
        if (number.intersects(area))
            painter.drawText(number, Qt::AlignVCenter | Qt::AlignRight, QString::number(r));
    }
}

void StepListView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped so that Enter and the paging keys of the keypad act like the
    // others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        event->accept();
        Q_EMIT enterPressed(currentRow());
        return;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && modifiers == Qt::ControlModifier) {
        event->accept();
        if (key == Qt::Key_PageUp)
            Q_EMIT previousSequence();
        else
            Q_EMIT nextSequence();
        return;
    }
    const int before = currentRow();
    handlingInput_ = true;
    QListView::keyPressEvent(event);
    handlingInput_ = false;
    const int now = currentRow();
    // A key that moves the current row is reported like a click, as pressed and then released. An
    // arrow key at the end of the list changes nothing and raises neither.
    if (now != before && now >= 0) {
        Q_EMIT pressed(now);
        Q_EMIT released(now);
    }
}

void StepListView::mousePressEvent(QMouseEvent *event)
{
    handlingInput_ = true;
    QListView::mousePressEvent(event);
    // Cleared before the signal, so that a selection a handler sets from code still has its anchor
    // adopted. The row passed on is -1 when there is no current row.
    handlingInput_ = false;
    Q_EMIT pressed(currentRow());
}

void StepListView::mouseReleaseEvent(QMouseEvent *event)
{
    handlingInput_ = true;
    QListView::mouseReleaseEvent(event);
    handlingInput_ = false;
    Q_EMIT released(currentRow());
}

void StepListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    handlingInput_ = true;
    QListView::mouseDoubleClickEvent(event);
    handlingInput_ = false;
    Q_EMIT doubleClicked(currentRow());
}

} // namespace seq
