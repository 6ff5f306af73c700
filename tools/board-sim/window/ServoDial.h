#pragma once

// One servo of the virtual board drawn as a dial: the horn at the angle the
// servo has turned to, a marker at the commanded position, the channel number
// and the commanded position with its angle.

#include <QWidget>

namespace seq::sim {

class ServoDial : public QWidget {
    Q_OBJECT
public:
    explicit ServoDial(int channel, QWidget *parent = nullptr);

    int channel() const { return m_channel; }
    // Where the horn points, in degrees clockwise from straight up.
    double angle() const { return m_angle; }
    // The position the servo is commanded to (0..255).
    int commanded() const { return m_commanded; }
    void setState(double angle, int commanded);

    // "100 · -14°"
    static QString readout(int position);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_channel;
    double m_angle = 0;
    int m_commanded = 128;
};

} // namespace seq::sim
