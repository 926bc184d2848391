#include "widgets/appvolume.h"

#include <QWheelEvent>

AppVolume::AppVolume(QWidget *parent)
    : QSlider(parent)
{
}

void AppVolume::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QSlider::wheelEvent(event);
        return;
    }
    // setValue keeps the value within the slider's range.
    setValue(event->angleDelta().y() < 0 ? value() - 1 : value() + 1);
    event->accept();
}
