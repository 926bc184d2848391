#include "htmlviews/trackspanel.h"

#include <QShowEvent>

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
    m_markWanted = false;
    showMark();
}

void TracksPanel::setCurrentTrack(const LastFMTracks::Track *track)
{
    if (!track)
        return;
    m_currentTrack = *track;
    m_markWanted = true;
    showMark();
}

void TracksPanel::showMark()
{
    // A page nobody sees (the window hidden, or the station information in
    // front of it) is marked when it shows: a stream's every new title
    // comes here.
    if (!isVisible())
        return;
    // One script un-marks the row marked before and marks the playing one:
    // each run of a script costs the page more than its few statements. The
    // same row is simply written again.
    QString script;
    if (!m_markedTrack.name.isEmpty() && (!m_markWanted || m_markedTrack.rank != m_currentTrack.rank))
        script = changeInnerHtmlScript(trackElementId(m_markedTrack.rank), m_markedTrack.name.toHtmlEscaped());
    if (m_markWanted)
        script += changeInnerHtmlScript(trackElementId(m_currentTrack.rank),
                                        QStringLiteral("<b>") + m_currentTrack.name.toHtmlEscaped() + QStringLiteral("</b>"));
    m_markedTrack = m_markWanted ? m_currentTrack : LastFMTracks::Track();
    if (!script.isEmpty())
        evaluateJavaScript(script);
}

void TracksPanel::showEvent(QShowEvent *event)
{
    TrackHistoryView::showEvent(event);
    showMark();
}
