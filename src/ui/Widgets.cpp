/*
 * Provides a line edit that limits what the user may type, and an item delegate that draws
 * tab-separated rows in columns. Typing is checked twice: keyPressEvent drops unwanted keys before
 * they reach QLineEdit, and a validator, installed with the first filter or limit, trims whatever
 * an edit such as a paste put in. That second check compares the new text with `shown_`, the last
 * text the box announced. In the delegate, paint and sizeHint both use layoutFields, so the
 * measured width matches what is drawn.
 */
#include "ui/Widgets.h"

#include "data/StepListModel.h"

#include <QKeyEvent>
#include <QPainter>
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

    // `input` and `pos` may be rewritten on the way to Acceptable; Invalid makes the line edit
    // undo the whole edit.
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

// Zero or less means no limit.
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
    // textChanged comes after validation, so `shown_` still holds the text before the edit while
    // keepTypedText runs.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { shown_ = text; });
}

// With "12" shown, a digit filter and a limit of 3, pasting "3a4" in the middle gives "13a42":
// `head` and `tail` are 1, "3a4" is filtered to "34", then cut to "3" as two characters stay,
// giving "132" with the cursor at 2.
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
    // Stopping at `shorter - head` keeps a character from counting in both parts, as when "aa"
    // becomes "aaa".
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

    // Comes before the empty check, so a pure deletion, which inserts nothing, is accepted.
    if (kept == inserted)
        return true;
    if (kept.isEmpty())
        return false; // the box stays as it was, as when every key is dropped
    text = text.left(head) + kept + text.right(tail);
    cursor = int(head + kept.size());
    return true;
}

// A key of 0, such as an arrow, skips both checks. An accepted character meets the filter again in
// keepTypedText, so the filter should answer alike both times.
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
    // Selected text is about to be replaced, so it doesn't count: a full box still takes a key
    // over a selection.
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

// With 3 columns of 50, fields start at 4, 54 and 104; further ones follow the third, each a space
// apart. Empty fields use up a column but are not returned, and a width of -1 means uncut.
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
    // The style then draws only the background and selection; the text follows field by field.
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                        option.widget);

    const bool selected = option.state & QStyle::State_Selected;
    // A marked step's row ends with its break marker, painted in red.
    const bool marked = index.data(StepListModel::BreakMarkRole).toBool();
    const QList<Field> fields =
        layoutFields(index.data(Qt::DisplayRole).toString(), option.fontMetrics);
    painter->save();
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const Field &field = fields.at(k);
        QRect cell = option.rect.adjusted(field.left, 0, 0, 0);
        if (field.width >= 0)
            cell.setWidth(field.width);
        const bool marker = marked && k == fields.size() - 1;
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
    // The 4 matches the left margin in layoutFields.
    size.setWidth(right + 4);
    return size;
}

} // namespace seq
