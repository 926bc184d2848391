#pragma once

#include <QSlider>

// The volume slider: with Ctrl held the wheel moves it by exactly one step
// per turn, down for a turn towards the user and up otherwise; without Ctrl
// it is the plain slider's wheel.
class AppVolume : public QSlider
{
    Q_OBJECT

public:
    explicit AppVolume(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
