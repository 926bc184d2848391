#include "mainwindow/vantrelo.h"

#include "weather/weatherdlg.h"

void Vantrelo::showWeather(const QString &place)
{
    if (place.isEmpty())
        return;
    WeatherDlg dialog(place, this);
    dialog.exec();
}
