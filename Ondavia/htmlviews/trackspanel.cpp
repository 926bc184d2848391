#include "htmlviews/trackspanel.h"

TracksPanel::TracksPanel(QWidget *parent)
    : TrackHistoryView(parent)
{
    setObjectName(QStringLiteral("trackInfo"));
}

TracksPanel::~TracksPanel() = default;

namespace {

QString quotedScriptString(const QString &text)
{
    return QLatin1Char('\'') + WebBrowserPage::scriptString(text) + QLatin1Char('\'');
}

} // namespace

QString TracksPanel::trackElementId(int rank)
{
    return QStringLiteral("idTrackName_") + QString::number(rank);
}

QString TracksPanel::changeInnerHtmlScript(const QString &elementId, const QString &html)
{
    return QStringLiteral("changeInnerHtml(%1, %2);").arg(quotedScriptString(elementId), quotedScriptString(html));
}

void TracksPanel::clearCurrentTrack()
{
    if (m_currentTrack.name.isEmpty())
        return;
    evaluateJavaScript(changeInnerHtmlScript(trackElementId(m_currentTrack.rank), m_currentTrack.name.toHtmlEscaped()));
}

void TracksPanel::setCurrentTrack(const LastFMTracks::Track *track)
{
    if (!track)
        return;
    // One script un-marks the track before and marks this one: a stream's
    // every new title comes here, and each run of a script costs the page
    // more than its few statements. The same row is simply written again.
    QString script;
    if (!m_currentTrack.name.isEmpty() && m_currentTrack.rank != track->rank)
        script = changeInnerHtmlScript(trackElementId(m_currentTrack.rank), m_currentTrack.name.toHtmlEscaped());
    script += changeInnerHtmlScript(trackElementId(track->rank),
                                    QStringLiteral("<b>") + track->name.toHtmlEscaped() + QStringLiteral("</b>"));
    evaluateJavaScript(script);
    m_currentTrack = *track;
}
