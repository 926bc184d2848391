/*
 * Wraps one weather page in a dialog, which it fills and starts from the place name given to the
 * constructor.
 */
#include "weather/weatherdlg.h"

#include "htmlviews/weatherbrowserpage.h"

#include <QCoreApplication>
#include <QGridLayout>

WeatherDlg::WeatherDlg(const QString &name, QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WeatherDlg"));
    resize(478, 426);
    m_layout = new QGridLayout(this);
    m_layout->setObjectName(QStringLiteral("gridLayout"));
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(11, 11, 11, 11);
    // The name is translated for the title alone; the page below receives it as it was passed in.
    setWindowTitle(tr("Weather (%1)").arg(QCoreApplication::translate("WeatherDlg", name.toUtf8().constData())));

    m_page = new WeatherBrowserPage(this);
    m_page->setObjectName(QStringLiteral("webView"));
    m_layout->addWidget(m_page, 0, 0);
    m_page->showWeatherForPlace(name, true);
}

WeatherDlg::~WeatherDlg() = default;
