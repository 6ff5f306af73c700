#pragma once

// The step list as the program's logic sees it: a list of text rows with a
// current row. The main window adapts its list widget to this interface;
// tests use MemoryStepList.
//
// The selected row (selectedIndex) is the current row, and every command of
// the window acts on it. The user may select a contiguous range of rows
// around it (Shift+click, Shift+arrows); only the clipboard and Delete use
// the range. Setting the selected row, inserting and removing rows leave the
// range at the current row alone.

#include <QString>
#include <QStringList>

namespace seq {

// Rows first .. last, both included; empty when first is -1.
struct StepRange {
    int first = -1;
    int last = -1;
    bool empty() const { return first < 0; }
    int count() const { return empty() ? 0 : last - first + 1; }
    bool operator==(const StepRange &) const = default;
};

class StepList {
public:
    virtual ~StepList() = default;

    virtual int rowCount() const = 0;
    // -1 when no row is selected. Setting it from code triggers nothing.
    virtual int selectedIndex() const = 0;
    virtual void setSelectedIndex(int index) = 0;
    virtual QString rowText(int index) const = 0;
    virtual void setRowText(int index, const QString &text) = 0;
    // Inserting keeps the selected row selected (its index moves with it);
    // removing the selected row leaves no row selected.
    virtual void insertRow(int index, const QString &text) = 0;
    virtual void appendRow(const QString &text) = 0;
    virtual void removeRow(int index) = 0;
    virtual void clear() = 0;
    // Replaces every row; no row is selected afterwards.
    virtual void setRows(const QStringList &rows);

    // The selected rows around the current row; empty when no row is
    // selected. By default the current row alone.
    virtual StepRange selectedRange() const;
    // Selects rows first .. last with `current` among them as the current
    // row; an invalid range selects nothing. Triggers nothing. By default
    // only `current` is selected.
    virtual void setSelectedRange(int first, int last, int current);

    QStringList rows() const;
};

// A plain in-memory step list with the same selection rules as the widget.
class MemoryStepList : public StepList {
public:
    MemoryStepList() = default;
    explicit MemoryStepList(QStringList rows)
        : rows_(std::move(rows))
    {
    }

    int rowCount() const override { return int(rows_.size()); }
    int selectedIndex() const override { return selected_; }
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
    QStringList rows_;
    int selected_ = -1;
    StepRange range_; // around selected_; empty when nothing is selected
};

} // namespace seq
