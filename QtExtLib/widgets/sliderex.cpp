/*
 * Builds the slider; both constructors keep QSlider's default vertical orientation.
 */
#include "sliderex.h"

namespace QT_EXT {

SliderEx::SliderEx(QWidget *parent)
    : QSlider(parent)
{
}

SliderEx::SliderEx(Qt::Orientation orientation, QWidget *parent)
    : QSlider(parent)
{
    Q_UNUSED(orientation)
}

} // namespace QT_EXT
