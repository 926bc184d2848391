#pragma once

#include <QColor>
#include <QObject>

class QWidget;

// The colours of one area of the screen: background, foreground (also the
// link colour) and an extra colour that only the level meter uses.
class ColorInfo : public QObject
{
public:
    ColorInfo();
    ColorInfo(const ColorInfo &other);
    ColorInfo &operator=(const ColorInfo &other);

    // True when neither the background nor the foreground is a valid colour.
    bool isNull() const;
    // Gives the widget these colours as its whole style sheet (nothing when null).
    void applyStyleSheet(QWidget *widget) const;

    QColor background;
    QColor foreground;
    QColor extra;
};
