#pragma once

// Small widgets of the windows: a text box with a key filter, a lost-focus
// and a click signal, and the step list's tab stops.

#include "data/NumberBox.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

#include <functional>

namespace seq {

class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    // Called with the character code of every key that types a character
    // (8 for Backspace, 13 for Enter); returning false drops the key.
    // Keys that only move the cursor are not filtered.
    using KeyFilter = std::function<bool(int key)>;
    void setKeyFilter(KeyFilter filter);

    // Most characters the user may type into the box (0: no limit). Unlike
    // QLineEdit's maximum length it does not cut text set from code.
    void setTypingLimit(int limit);
    int typingLimit() const { return typingLimit_; }

    // Text the user puts into a box with a key filter or a typing limit in
    // any other way (a paste from the keyboard or the context menu, a drop,
    // an input method) goes through both one character at a time, as if it
    // had been typed: what typing would drop is dropped. Such a box uses its
    // validator for this and takes no other.

Q_SIGNALS:
    void focusLost();
    void clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    class TypedTextValidator;

    void checkTextAsTyped();
    // Keeps of an edit by the user the characters that typing them would
    // have put into the box; false when the edit keeps none of them.
    bool keepTypedText(QString &text, int &cursor) const;

    KeyFilter keyFilter_;
    int typingLimit_ = 0;
    TypedTextValidator *typedText_ = nullptr;
    QString shown_; // the text as it stood before the edit being checked
};

// Paints the tab-separated fields of a step row at fixed column positions.
// Fields before the last column are cut to their column; the last column's
// field and anything after it (the break marker) run on to the right.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(int columnWidth, int columns, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Field {
        QString text;
        int left;    // from the row's left edge
        int width;   // -1: up to the row's right edge
        int advance; // width of the text
    };
    QList<Field> layoutFields(const QString &row, const QFontMetrics &metrics) const;

    int columnWidth_;
    int columns_;
};

} // namespace seq
