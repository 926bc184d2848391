/*
 * Keeps a few colours together as a copyable value and turns them into a style sheet for one
 * widget, which the sheet picks out by its object name.
 */
#include "settings/colorinfo.h"

#include <QWidget>

ColorInfo::ColorInfo() : QObject(nullptr) {}

// QObject can't be copied, so the copy gets a fresh base without a parent.
ColorInfo::ColorInfo(const ColorInfo &other)
    : QObject(nullptr), background(other.background), foreground(other.foreground), extra(other.extra)
{
}

ColorInfo &ColorInfo::operator=(const ColorInfo &other)
{
    background = other.background;
    foreground = other.foreground;
    extra = other.extra;
    return *this;
}

bool ColorInfo::isNull() const
{
    return !background.isValid() && !foreground.isValid();
}

void ColorInfo::applyStyleSheet(QWidget *widget) const
{
    if (!widget || isNull())
        return;
    const QString name = widget->objectName();
    // The #name selector keeps these colours off the widget's children, so the object name must be
    // set before this call.
    QString sheet = QStringLiteral("QWidget#%1 { background-color: %2; color: %3; link-color: %4; ")
                        .arg(name, background.name(), foreground.name(), foreground.name());
    sheet += QStringLiteral(" }");
    sheet += QStringLiteral(" QToolTip#%1 { background-color: blue; color: white; }").arg(name);
    widget->setStyleSheet(sheet);
}
