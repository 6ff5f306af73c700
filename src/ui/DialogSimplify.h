#pragma once

// The "Simplify Steps" dialog: the tolerance, and how many steps the
// selected ones become at it, counted as the tolerance changes (through the
// count function it is given). "Simplify" accepts it; the edit itself is the
// caller's, on `accepted`.

#include <QDialog>

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSettings;

namespace seq {

class DialogSimplify : public QDialog {
    Q_OBJECT
public:
    // `count` gives the number of steps at a tolerance; `selected` is the
    // number there are now. The tolerance last used is kept in `settings`.
    DialogSimplify(int selected, std::function<int(double)> count, QSettings &settings,
                   QWidget *parent = nullptr);

    QDoubleSpinBox *tolerance() const { return tolerance_; }
    QLabel *countLabel() const { return count_; }
    QPushButton *simplifyButton() const { return simplify_; }

    // "12 steps become 4", or that they cannot become fewer.
    static QString countText(int selected, int simplified);

private:
    void recount();

    const int selected_;
    std::function<int(double)> countAt_;
    QDoubleSpinBox *tolerance_ = nullptr;
    QLabel *count_ = nullptr;
    QPushButton *simplify_ = nullptr;
};

// The QSettings key of the tolerance last used.
QString simplifyToleranceKey();

} // namespace seq
