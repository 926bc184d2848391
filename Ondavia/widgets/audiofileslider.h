#pragma once

#include <QSlider>

// The play position of a local file in seconds. It reports a position only
// when the user moves the handle (every move, and once more on release);
// the program sets new files and follows the playing position with the
// reports switched off, so that these changes never seek.
class AudioFileSlider : public QSlider
{
    Q_OBJECT

public:
    explicit AudioFileSlider(QWidget *parent = nullptr);

    // Reports on (true) or off (false).
    void setNotify(bool on) { muted = !on; }
    // Range 0 to 0, at 0.
    void reset();

    bool muted = false;

protected:
    virtual void onPosition(int position);

Q_SIGNALS:
    void signal_updatePos(int position);

public Q_SLOTS:
    void slot_valueChanged(int position);
    void slot_sliderReleased();
    void slot_sliderMoved(int position);
};
