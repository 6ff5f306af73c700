#pragma once

// The step list's view: it shows the rows of a StepListModel and shares the
// model's selection, so it holds no data of its own. The selection is
// contiguous (Shift+click, Shift+arrows select a range around the current
// row); presses, releases and double-clicks are reported to the handlers,
// and each row's step number is shown in a gutter at its left, painted
// beside the rows rather than written into them.
//
// Keys: a key that moves the current row (the arrows, Page Up/Down, Home,
// End) reports a press and a release on the new row, as a click there
// would; Enter reports `enterPressed`; Ctrl+Page Up / Ctrl+Page Down report
// `previousSequence` / `nextSequence`.

#include <QListView>

namespace seq {

class StepListModel;

class StepListView : public QListView {
    Q_OBJECT
public:
    explicit StepListView(QWidget *parent = nullptr);

    // Shows `steps` and takes its selection as the view's.
    void setSteps(StepListModel *steps);

    // Width of the step-number gutter, in pixels.
    int gutterWidth() const;
    // The current row, selected or not; -1 when there is none.
    int currentRow() const;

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
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    class Gutter;
    friend class Gutter;

    void placeGutter();
    void paintGutter(QPainter &painter, const QRect &area) const;
    // A selection the program made (not a click or a key here): the next
    // Shift+arrow or Shift+click extends it from its far end.
    void adoptAnchor();

    Gutter *gutter_ = nullptr;
    bool handlingInput_ = false; // in one of the view's own event handlers
    bool adoptingAnchor_ = false;
};

} // namespace seq
