#pragma once

// The step list as the program's logic sees it: a single-selection list of
// text rows. The main window adapts its list widget to this interface; tests
// use MemoryStepList.

#include <QString>
#include <QStringList>

namespace seq {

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

private:
    QStringList rows_;
    int selected_ = -1;
};

} // namespace seq
