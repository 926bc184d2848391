/*
 * Marks the playing track in the track page by running small scripts in it. setCurrentTrack()
 * first puts the old track's name back as plain text, then writes the new one in bold and
 * remembers it; elements are found by the track's rank.
 */
#include "tracks/trackspanel.h"

TracksPanel::TracksPanel(QWidget *parent)
    : TrackHistoryView(parent)
{
    setObjectName(QStringLiteral("trackInfo"));
}

TracksPanel::~TracksPanel() = default;

namespace {

QString quotedScriptString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    // Whatever could end the literal early is escaped: "It's" becomes 'It\'s'. U+2028 and U+2029
    // count as line ends in older JavaScript, so they are escaped like a line feed.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case 0x2028:
            out += QLatin1String("\\u2028");
            break;
        case 0x2029:
            out += QLatin1String("\\u2029");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

} // namespace

QString TracksPanel::trackElementId(int rank)
{
    return QStringLiteral("idTrackName_") + QString::number(rank);
}

QString TracksPanel::changeInnerHtmlScript(const QString &elementId, const QString &html)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first text is not
    // replaced.
    return QStringLiteral("changeInnerHtml(%1, %2);").arg(quotedScriptString(elementId), quotedScriptString(html));
}

void TracksPanel::clearCurrentTrack()
{
    if (m_currentTrack.name.isEmpty())
        return;
    // Names are HTML-escaped because the script sets markup; a "<" in a title would otherwise
    // start a tag.
    evaluateJavaScript(changeInnerHtmlScript(trackElementId(m_currentTrack.rank), m_currentTrack.name.toHtmlEscaped()));
}

void TracksPanel::setCurrentTrack(const LastFMTracks::Track *track)
{
    if (!track)
        return;
    // The old mark goes first: if the same track is set again, the reverse order would remove the
    // bold just written.
    clearCurrentTrack();
    evaluateJavaScript(changeInnerHtmlScript(trackElementId(track->rank),
                                             QStringLiteral("<b>") + track->name.toHtmlEscaped() +
                                                 QStringLiteral("</b>")));
    // A copy is kept, so that the mark can be removed even when the caller's track no longer
    // exists.
    m_currentTrack = *track;
}
