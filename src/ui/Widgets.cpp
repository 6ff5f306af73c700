#include "ui/Widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>

namespace seq {

class TextBox::TypedTextValidator : public QValidator {
public:
    explicit TypedTextValidator(TextBox *box)
        : QValidator(box)
        , box_(box)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        return box_->keepTypedText(input, pos) ? Acceptable : Invalid;
    }

private:
    TextBox *box_;
};

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
}

void TextBox::setKeyFilter(KeyFilter filter)
{
    keyFilter_ = std::move(filter);
    if (keyFilter_)
        checkTextAsTyped();
}

void TextBox::setTypingLimit(int limit)
{
    typingLimit_ = limit;
    if (typingLimit_ > 0)
        checkTextAsTyped();
}

void TextBox::checkTextAsTyped()
{
    if (typedText_)
        return;
    typedText_ = new TypedTextValidator(this);
    setValidator(typedText_);
    shown_ = text();
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { shown_ = text; });
}

bool TextBox::keepTypedText(QString &text, int &cursor) const
{
    // Text set from code is shown as it is: setText clears the modified flag.
    // An edit by the user is recorded, which marks the box modified, before
    // its text reaches the validator.
    if (!isModified())
        return true;

    // What the edit put in: the text between the parts it left as they were.
    const qsizetype shorter = std::min(text.size(), shown_.size());
    qsizetype head = 0;
    while (head < shorter && text.at(head) == shown_.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           text.at(text.size() - 1 - tail) == shown_.at(shown_.size() - 1 - tail))
        ++tail;
    const QString inserted = text.mid(head, text.size() - head - tail);

    QString kept;
    for (const QChar c : inserted) {
        // Control characters (line ends, tabs) are no keys that type.
        if (c.isPrint() && (!keyFilter_ || keyFilter_(c.unicode())))
            kept.append(c);
    }
    if (typingLimit_ > 0)
        kept.truncate(std::max<qsizetype>(0, typingLimit_ - (text.size() - inserted.size())));

    if (kept == inserted)
        return true;
    if (kept.isEmpty())
        return false; // the box stays as it was, as when every key is dropped
    text = text.left(head) + kept + text.right(tail);
    cursor = int(head + kept.size());
    return true;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    int key = 0;
    if (event->key() == Qt::Key_Backspace)
        key = kKeyBackspace;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = kKeyEnter;
    else if (event->text().size() == 1 && event->text().at(0).isPrint())
        key = event->text().at(0).unicode();
    // A key event that types several characters at once is checked as they
    // go in, one by one (keepTypedText).

    if (key != 0 && keyFilter_ && !keyFilter_(key)) {
        event->accept();
        return;
    }
    const bool typesCharacter = key != 0 && key != kKeyBackspace && key != kKeyEnter;
    if (typesCharacter && typingLimit_ > 0 &&
        text().size() - selectedText().size() >= typingLimit_) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT focusLost();
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    Q_EMIT clicked();
}

TabStopDelegate::TabStopDelegate(int columnWidth, int columns, QObject *parent)
    : QStyledItemDelegate(parent)
    , columnWidth_(columnWidth)
    , columns_(columns)
{
}

QList<TabStopDelegate::Field> TabStopDelegate::layoutFields(const QString &row,
                                                            const QFontMetrics &metrics) const
{
    QList<Field> fields;
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    int column = 0;
    int freeFrom = 0; // first x that no field has painted on yet
    for (const QString &text : row.split(QLatin1Char('\t'))) {
        if (!text.isEmpty()) {
            const int stop = 4 + std::min(column, columns_ - 1) * columnWidth_;
            const int left = std::max(stop, freeFrom);
            const bool cut = column < columns_ - 1;
            const int advance = metrics.horizontalAdvance(text);
            fields.append({text, left, cut ? columnWidth_ - 2 : -1, advance});
            freeFrom = left + (cut ? columnWidth_ : advance + gap);
        }
        ++column;
    }
    return fields;
}

void TabStopDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                        option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    for (const Field &field :
         layoutFields(index.data(Qt::DisplayRole).toString(), option.fontMetrics)) {
        QRect cell = option.rect.adjusted(field.left, 0, 0, 0);
        if (field.width >= 0)
            cell.setWidth(field.width);
        const bool marker = field.text == QLatin1String("BREAK!");
        painter->setPen(
            marker ? QColor(200, 0, 0)
                   : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, field.text);
    }
    painter->restore();
}

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    int right = 0;
    for (const Field &field :
         layoutFields(index.data(Qt::DisplayRole).toString(), option.fontMetrics))
        right = std::max(right, field.left + (field.width >= 0 ? field.width : field.advance));
    size.setWidth(right + 4);
    return size;
}

// The strip at the list's left, outside its viewport, where the step
// numbers are painted.
class StepListWidget::Gutter : public QWidget {
public:
    explicit Gutter(StepListWidget *list)
        : QWidget(list)
        , list_(list)
    {
        setObjectName(QStringLiteral("ListSequenceGutter"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        list_->paintGutter(painter, event->rect());
    }

private:
    StepListWidget *list_;
};

StepListWidget::StepListWidget(QWidget *parent)
    : QListWidget(parent)
    , gutter_(new Gutter(this))
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setUniformItemSizes(true);
    setViewportMargins(gutterWidth(), 0, 0, 0);
    placeGutter();
}

int StepListWidget::gutterWidth() const
{
    // The widest step number, "255", and a little room on both sides.
    return fontMetrics().horizontalAdvance(QStringLiteral("255")) + 8;
}

void StepListWidget::placeGutter()
{
    const QRect inside = contentsRect();
    gutter_->setGeometry(inside.left(), inside.top(), gutterWidth(), viewport()->height());
}

void StepListWidget::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    placeGutter();
}

void StepListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    // Whatever repaints rows (a scroll, new rows, a selection) repaints their
    // numbers too, and only theirs.
    const QRect rows = event->rect();
    gutter_->update(0, rows.top(), gutter_->width(), rows.height());
}

void StepListWidget::paintGutter(QPainter &painter, const QRect &area) const
{
    painter.fillRect(area, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(gutter_->width() - 1, area.top(), gutter_->width() - 1, area.bottom());
    painter.setPen(palette().color(QPalette::WindowText));
    const int first = std::max(0, row(itemAt(QPoint(1, 1))));
    for (int r = first; r < count(); ++r) {
        const QRect rect = visualItemRect(item(r));
        if (rect.top() > viewport()->height())
            break;
        const QRect number(0, rect.top(), gutter_->width() - 4, rect.height());
        if (number.intersects(area))
            painter.drawText(number, Qt::AlignVCenter | Qt::AlignRight, QString::number(r));
    }
}

void StepListWidget::keyPressEvent(QKeyEvent *event)
{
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
    QListWidget::keyPressEvent(event);
    const int now = currentRow();
    if (now != before && now >= 0) {
        Q_EMIT pressed(now);
        Q_EMIT released(now);
    }
}

void StepListWidget::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    Q_EMIT pressed(currentRow());
}

void StepListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    Q_EMIT released(currentRow());
}

void StepListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked(currentRow());
}

int ListWidgetStepList::rowCount() const
{
    return list_->count();
}

int ListWidgetStepList::selectedIndex() const
{
    const QListWidgetItem *item = list_->currentItem();
    return item && item->isSelected() ? list_->row(item) : -1;
}

void ListWidgetStepList::setSelectedIndex(int index)
{
    const QSignalBlocker blocker(list_);
    if (index >= 0 && index < list_->count()) {
        // Through the view, so that the next Shift+arrow or Shift+click
        // extends the selection from this row. The view selects the row
        // alone unless a modifier is held; then it is made so.
        const QModelIndex row = list_->model()->index(index, 0);
        list_->setCurrentIndex(row);
        const QItemSelection selection = list_->selectionModel()->selection();
        if (selection.size() != 1 || selection.first().top() != index ||
            selection.first().bottom() != index)
            list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
    }
}

QString ListWidgetStepList::rowText(int index) const
{
    const QListWidgetItem *item = list_->item(index);
    return item ? item->text() : QString();
}

void ListWidgetStepList::setRowText(int index, const QString &text)
{
    if (QListWidgetItem *item = list_->item(index))
        item->setText(text);
}

void ListWidgetStepList::insertRow(int index, const QString &text)
{
    const int selected = selectedIndex();
    index = std::clamp(index, 0, list_->count());
    const QSignalBlocker blocker(list_);
    list_->insertItem(index, text);
    setSelectedIndex(selected >= index ? selected + 1 : selected);
}

void ListWidgetStepList::appendRow(const QString &text)
{
    const QSignalBlocker blocker(list_);
    list_->addItem(text);
}

void ListWidgetStepList::removeRow(int index)
{
    if (index < 0 || index >= list_->count())
        return;
    const int selected = selectedIndex();
    const QSignalBlocker blocker(list_);
    delete list_->takeItem(index);
    if (selected == index)
        setSelectedIndex(-1);
    else
        setSelectedIndex(selected > index ? selected - 1 : selected);
}

StepRange ListWidgetStepList::selectedRange() const
{
    const int current = selectedIndex();
    if (current < 0)
        return {};
    StepRange range{current, current};
    while (range.first > 0 && list_->item(range.first - 1)->isSelected())
        --range.first;
    while (range.last + 1 < list_->count() && list_->item(range.last + 1)->isSelected())
        ++range.last;
    return range;
}

void ListWidgetStepList::setSelectedRange(int first, int last, int current)
{
    if (first < 0 || first > current || current > last || last >= list_->count()) {
        setSelectedIndex(-1);
        return;
    }
    // The far end from the current row anchors the next Shift+arrow.
    const int anchor = current == first ? last : first;
    setSelectedIndex(anchor);
    const QSignalBlocker blocker(list_);
    QAbstractItemModel *model = list_->model();
    list_->selectionModel()->setCurrentIndex(model->index(current, 0),
                                             QItemSelectionModel::NoUpdate);
    list_->selectionModel()->select(QItemSelection(model->index(first, 0), model->index(last, 0)),
                                    QItemSelectionModel::Select);
}

void ListWidgetStepList::clear()
{
    const QSignalBlocker blocker(list_);
    list_->clear();
}

void ListWidgetStepList::setRows(const QStringList &rows)
{
    const QSignalBlocker blocker(list_);
    list_->clear();
    list_->addItems(rows);
}

} // namespace seq
