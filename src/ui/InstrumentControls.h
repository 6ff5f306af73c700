#pragma once

// Stand-ins for the instrument controls the windows use: a vertical slider
// with a caption (CWSlide), a horizontal progress slider, an on/off toggle
// (CWButton) and a numeric edit (CWNumEdit).
//
// Contracts the rest of the program relies on:
// - CWSlide::setValue raises valueChanged every time it is called, even when
//   the value does not change, exactly as a move by the user does; the value
//   is first kept within the axis. A drag by the user raises it per change,
//   and so does a new axis that moves the value into it.
// - CWButton raises valueChanged whenever its value changes, however it
//   changes (a click, the keyboard, an accessibility action, setValue), and
//   only then. setValueSilently changes the value without raising anything;
//   handlers use it to undo a change they refuse (so a refusal is reported
//   once).

#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

class QLabel;
class QSlider;

namespace seq {

class CWSlide : public QWidget {
    Q_OBJECT
public:
    explicit CWSlide(int index, QWidget *parent = nullptr);

    int index() const { return index_; }
    int value() const;
    void setValue(int value);

    QString caption() const;
    void setCaption(const QString &caption);

    int axisMinimum() const { return axisMinimum_; }
    int axisMaximum() const { return axisMaximum_; }
    void setAxisMinimum(int minimum);
    void setAxisMaximum(int maximum);

    QSlider *slider() const { return slider_; }

Q_SIGNALS:
    void valueChanged(int index, int value);

private:
    void applyRange();

    int index_;
    int axisMinimum_ = 1;
    int axisMaximum_ = 255;
    QLabel *caption_;
    QSlider *slider_;
    bool settingFromCode_ = false;
};

// A horizontal slider used as progress bar: range 0..1 until the maximum is set.
class CWProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CWProgressBar(QWidget *parent = nullptr);
    void setAxisMaximum(int maximum);
    void setProgress(int value);
};

class CWButton : public QPushButton {
    Q_OBJECT
public:
    explicit CWButton(const QString &caption, QWidget *parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool value);
    void setValueSilently(bool value);

Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool silent_ = false; // within setValueSilently
};

class CWNumEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit CWNumEdit(QWidget *parent = nullptr);
};

} // namespace seq
