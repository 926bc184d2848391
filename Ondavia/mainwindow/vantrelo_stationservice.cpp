// The window's own station service client: what the client asks of the
// window, and the records it finds for the window (the metadata exclusion
// rules fetched at start).
#include "mainwindow/vantrelo.h"

#include "bassqt.h"
#include "metadataexclusionlist.h"
#include "metadatalistitem.h"
#include "presets/recentstationlist.h"
#include "core/programobjects.h"
#include "settings/appsettings.h"
#include "stationservice/lumetraapi.h"

#include <QTimer>

bool Vantrelo::isEnglishLanguage() const
{
    const QString file = AppSettings::instance().GetLangFile();
    return file.isEmpty() || file.endsWith(QLatin1String("English.lng"), Qt::CaseInsensitive);
}

void Vantrelo::recentLastPlayed(const QString &stationId, QDateTime &when) const
{
    if (stationId.isEmpty())
        return;
    if (const QSharedPointer<Preset> recent = g_recentStations.find(stationId))
        when = recent->lastPlayed();
}

void Vantrelo::onServiceRequestStarted()
{
}

void Vantrelo::onServiceRequestFinished()
{
}

void Vantrelo::slot_CustomFound(int kind, const QObject *record)
{
    if (kind != LumetraAPI::TypeExcludeList)
        return;
    // The client clears its record after the signal: the window keeps a
    // copy. The rules that one pass of the client's parser delivers (a
    // cached or whole reply: all of them) go to the engine together, by a
    // hand-over queued behind the first; a runaway reply is handed over a
    // full list at a time, which bounds what waits here.
    const auto *rule = qobject_cast<const BASS::MetaDataListItem *>(record);
    if (!rule)
        return;
    m_pendingExclusionRules.append(*rule);
    if (m_pendingExclusionRules.size() == 1)
        QTimer::singleShot(0, this, &Vantrelo::handOverExclusionRules);
    else if (m_pendingExclusionRules.size() >= BASS::MetaDataExclusionList::MaxRules)
        handOverExclusionRules();
}

void Vantrelo::handOverExclusionRules()
{
    if (m_pendingExclusionRules.isEmpty())
        return;
    BASS::BassQt::AddMetaDataListItem(m_pendingExclusionRules);
    m_pendingExclusionRules.clear();
}
