#pragma once

// Small widgets of the windows: a text box with a key filter, a lost-focus
// and a click signal; the step list widget with its tab stops; and the
// adapter that lets the program's logic reach that list as a StepList.

#include "data/NumberBox.h"
#include "data/StepList.h"

#include <QLineEdit>
#include <QListWidget>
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

// The step list widget: a list of contiguous selection (Shift+click,
// Shift+arrows select a range around the current row) that reports presses,
// releases and double-clicks to its handlers, and shows each row's step
// number in a gutter at its left, painted beside the rows rather than written
// into them.
//
// Keys: a key that moves the current row (the arrows, Page Up/Down, Home,
// End) reports a press and a release on the new row, as a click there
// would; Enter reports `enterPressed`; Ctrl+Page Up / Ctrl+Page Down report
// `previousSequence` / `nextSequence`.
class StepListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit StepListWidget(QWidget *parent = nullptr);

    // Width of the step-number gutter, in pixels.
    int gutterWidth() const;

Q_SIGNALS:
    void pressed(int row);
    void released(int row);
    void doubleClicked(int row);
    void enterPressed(int row);
    void previousSequence();
    void nextSequence();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Gutter;
    friend class Gutter;

    void placeGutter();
    void paintGutter(QPainter &painter, const QRect &area) const;

    Gutter *gutter_ = nullptr;
};

class ListWidgetStepList : public StepList {
public:
    explicit ListWidgetStepList(QListWidget *list)
        : list_(list)
    {
    }

    int rowCount() const override;
    int selectedIndex() const override;
    void setSelectedIndex(int index) override;
    QString rowText(int index) const override;
    void setRowText(int index, const QString &text) override;
    void insertRow(int index, const QString &text) override;
    void appendRow(const QString &text) override;
    void removeRow(int index) override;
    void clear() override;
    void setRows(const QStringList &rows) override;
    StepRange selectedRange() const override;
    void setSelectedRange(int first, int last, int current) override;

private:
    QListWidget *list_;
};

} // namespace seq
