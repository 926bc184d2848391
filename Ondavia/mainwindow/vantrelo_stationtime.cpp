// The local time at the playing station's place: asked of the world-time
// look-up when a station starts, kept on the stream, shown for the current
// stream.
#include "mainwindow/vantrelo.h"

#include "streams/appstream.h"
#include "environment.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/countryapp.h"
#include "station.h"
#include "worldtime.h"

#include <QLabel>

namespace {

// The state asked for when the countries file names none for the station.
QString defaultStateCode(const QString &countryCode)
{
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("US"), QStringLiteral("NY")},  {QStringLiteral("CA"), QStringLiteral("ON")},
        {QStringLiteral("AU"), QStringLiteral("NSW")}, {QStringLiteral("BR"), QStringLiteral("RJ")},
        {QStringLiteral("AR"), QStringLiteral("DF")},  {QStringLiteral("RU"), QStringLiteral("MOW")},
    };
    return defaults.value(countryCode.toUpper());
}

} // namespace

void Vantrelo::requestStationTime(AppStream *stream)
{
    if (!stream)
        return;
    clearStationTime(stream);
    lookUpStationTime(stream->GetStation());
}

void Vantrelo::lookUpStationTime(const BASS::Station &station)
{
    if (!m_worldTime)
        return;
    NS_COUNTRIES::CCountriesFile &countries = AppSettings::instance().GetCountriesFile();
    QString countryCode;
    QString stateCode;
    if (const NS_COUNTRIES::CountryApp *country = countries.findCountry(station.country())) {
        countryCode = country->code();
        stateCode = countries.stateCode(station.country(), station.countryState());
    }
    if (stateCode.isEmpty())
        stateCode = defaultStateCode(countryCode);

    QT_EXT::WorldTime::CountryInfo info;
    info.stationId = station.stationID();
    info.country = station.country();
    info.state = station.countryState();
    info.countryCode = countryCode;
    info.stateCode = stateCode;
    m_worldTime->lookup(info);
}

void Vantrelo::clearStationTime(AppStream *stream)
{
    // The label shows the current stream's time: another stream's
    // failure leaves it alone.
    if (!stream || stream == currentStream())
        showStationTime(QTime(), QString());
    if (stream)
        stream->clearStationTime();
}

void Vantrelo::showStationTime(const QTime &time, const QString &tip)
{
    QLabel *label = displayLabel(QStringLiteral("lblStationTime"));
    if (!label)
        return;
    label->setText(time.isValid() ? time.toString(QStringLiteral("h:mm AP")) : QString());
    label->setToolTip(tip);
}

void Vantrelo::slot_worldTimeReady(const QT_EXT::WorldTime::CountryInfo &info)
{
    // The answer belongs to the open stream of its station (the last one
    // when several play it); a station that closed meanwhile gets none, and
    // no other stream takes its time.
    if (info.stationId.isEmpty())
        return;
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    AppStream *stream = nullptr;
    for (AppStream *candidate : qAsConst(open)) {
        if (candidate->stationID() == info.stationId)
            stream = candidate;
    }
    if (!stream)
        return;

    const QTime time = QTime::fromString(info.time, QStringLiteral("hh:mm"));
    const int second = QT_EXT::clock().time().second();
    QString tip = tr("Current Station Time");
    if (!info.time.isEmpty() && time.isValid()) {
        if (!info.country.isEmpty()) {
            tip += QStringLiteral(" (") + CLangManager::instance().originalCountry(info.country);
            if (!info.state.isEmpty())
                tip += QStringLiteral(", ") + info.state;
            tip += QLatin1Char(')');
        }
    } else {
        QString notFound = tr("Time not found");
        clearStationTime(stream);
        const QString error = m_worldTime ? m_worldTime->errorText() : QString();
        if (!error.isEmpty())
            notFound += QStringLiteral(" - ") + error;
        tip += QStringLiteral(" (") + notFound + QLatin1Char(')');
    }
    stream->setStationTime(time, tip, second);
    if (stream == currentStream())
        showStationTime(time, tip);
}
