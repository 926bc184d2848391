#pragma once

#include <QSlider>

namespace QT_EXT {

// A vertical slider that also carries a number of its own (the band an
// equaliser slider stands for), so one slot can serve a row of them.
class SliderEx : public QSlider
{
    Q_OBJECT
public:
    explicit SliderEx(QWidget *parent = nullptr);
    // The orientation is not used: the slider is always vertical.
    SliderEx(Qt::Orientation orientation, QWidget *parent);

    void setIndex(int index) { m_index = index; }
    int index() const { return m_index; }

private:
    int m_index = 0;
};

} // namespace QT_EXT
