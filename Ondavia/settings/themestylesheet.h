#pragma once

#include <QString>

class QWidget;

// The style sheets of the two themes, by kind: 1 widget, 3 tree view, 4 list
// view, 6 push button, 7 label, 8 frame, 9 status bar, 10 slider, 11 tab
// widget. Any other kind, and the kinds a theme has no sheet for, give "".
QString themeStyleSheet(int kind, bool dark);

QString headerLabelStyleSheet();
QString headerSectionStyleSheet();
QString toolBoxStyleSheet();
QString tabWidgetStyleSheet();

// Gives the widget the current theme's sheet for its class, narrowed to its
// object name (a few now-playing widgets get their colours changed instead).
void applyStyleSheet(QWidget *widget);
// Sets the sheet, narrowed to the widget's object name when asked.
void setScopedStyleSheet(QWidget *widget, const QString &sheet, bool narrow);
