/*
 * A slider that reports its position through onPosition(), both while the handle is dragged and
 * when the value changes.
 */
#include "widgets/audiofileslider.h"

#include "settings/themestylesheet.h"

AudioFileSlider::AudioFileSlider(QWidget *parent)
    : QSlider(parent)
{
    applyStyleSheet(this);
    // The value changes only when the handle is let go or the program sets it.
    setTracking(false);
    connect(this, &QAbstractSlider::valueChanged, this, &AudioFileSlider::slot_valueChanged);
    connect(this, &QAbstractSlider::sliderMoved, this, &AudioFileSlider::slot_sliderMoved);
    connect(this, &QAbstractSlider::sliderReleased, this, &AudioFileSlider::slot_sliderReleased);
}

void AudioFileSlider::reset()
{
    // Narrowing the range already clamps a non-zero value to 0, which valueChanged reports once.
    setRange(0, 0);
    setValue(0);
    setSliderPosition(0);
}

void AudioFileSlider::onPosition(int position)
{
    // Muting stops only the report; the slider still takes the new position.
    if (!muted)
        emit signal_updatePos(position);
}

void AudioFileSlider::slot_valueChanged(int position)
{
    onPosition(position);
}

void AudioFileSlider::slot_sliderReleased()
{
}

void AudioFileSlider::slot_sliderMoved(int position)
{
    onPosition(position);
}
