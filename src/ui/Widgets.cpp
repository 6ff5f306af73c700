#include "ui/Widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

namespace seq {

TextBox::TextBox(QWidget *parent)
    : QLineEdit(parent)
{
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    int key = 0;
    if (event->key() == Qt::Key_Backspace)
        key = kKeyBackspace;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        key = kKeyEnter;
    else if (!event->text().isEmpty() && event->text().at(0).isPrint())
        key = event->text().at(0).unicode();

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

void TabStopDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                        option.widget);

    const QStringList fields = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t'));
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    int column = 0;
    for (const QString &field : fields) {
        if (field.isEmpty()) {
            ++column;
            continue;
        }
        const bool marker = field == QLatin1String("BREAK!");
        QRect cell = option.rect.adjusted(4 + std::min(column, columns_) * columnWidth_, 0, 0, 0);
        if (column < columns_)
            cell.setWidth(columnWidth_ - 2);
        painter->setPen(
            marker ? QColor(200, 0, 0)
                   : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, field);
        ++column;
    }
    painter->restore();
}

StepListWidget::StepListWidget(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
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

void ListWidgetStepList::clear()
{
    const QSignalBlocker blocker(list_);
    list_->clear();
}

} // namespace seq
