#include "online/lyricspanel.h"

#include "htmlviews/webbrowserpage.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"

#include "baseradioapi.h"
#include "cbass.h"
#include "desktophelpers.h"
#include "qtextparse.h"
#include "song.h"
#include "stringhelpers.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

QString panelSheet(const QString &families, int points)
{
    return QStringLiteral("QTextBrowser { background-color: lightsteelblue; font-family: %1; font-size: %2pt; "
                          "color: black; }")
        .arg(families)
        .arg(points);
}

} // namespace

LyricsPanel::LyricsPanel(QWidget *parent, bool small)
    : QTextBrowser(parent), m_http(new QT_EXT::QHttpExt(this))
{
    setObjectName(QStringLiteral("textLyrics"));
    setStyleSheet(panelSheet(QStringLiteral("segoe ui,helvetica,verdana,arial,sans-serif"), small ? 8 : 9));
    setTabChangesFocus(true);
    setReadOnly(true);
    setOpenExternalLinks(false);
    // Every link is the panel's to handle: nothing is followed.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &LyricsPanel::slot_textLyricsLinkClicked);
    connect(m_http, &QT_EXT::QHttpExt::signal_Finished, this, &LyricsPanel::slot_httpFinished);
    connect(this, &QTextEdit::textChanged, this, &LyricsPanel::slot_textChanged);
}

LyricsPanel::~LyricsPanel() = default;

void LyricsPanel::setPanelFont(const QFont &font)
{
    // The family quoted, so that a name with blanks or commas stays one.
    QString family = font.family();
    family.remove(QLatin1Char('"'));
    setStyleSheet(panelSheet(QLatin1Char('"') + family + QLatin1Char('"'), font.pointSize() > 0 ? font.pointSize() : 9));
    setFont(font);
}

QString LyricsPanel::showLyricsLink()
{
    return WebBrowserPage::linkBase() + QStringLiteral("show_lyrics");
}

QString LyricsPanel::webSearchLink()
{
    return WebBrowserPage::linkBase() + QStringLiteral("show_lyrics_external");
}

namespace {

QString anchor(const QString &target, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

// The line the panel writes above a found song's lyrics.
QString foundHeader(const BASS::Song &song)
{
    return QStringLiteral("<b>") + song.artistTitle().toHtmlEscaped() + QStringLiteral("</b><br><br>");
}

// Text shown as written: escaped, its line breaks kept.
QString textHtml(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return html;
}

// The lyrics kept with a song are either the page this panel made of a
// search's answer (the song's name in bold, then the words with "<br>" for
// their line breaks and no other markup) or text read from the file's tags,
// which is shown as written.
QString storedLyricsHtml(const BASS::Song &song)
{
    const QString &lyrics = song.lyrics();
    const QString header = foundHeader(song);
    if (lyrics.startsWith(header)) {
        QString words = lyrics.mid(header.size());
        words.remove(QLatin1String("<br>"));
        if (!words.contains(QLatin1Char('<')) && !words.contains(QLatin1Char('>')))
            return lyrics;
    }
    return textHtml(lyrics);
}

} // namespace

void LyricsPanel::showLyrics(BASS::CBass *stream)
{
    m_stream = stream;
    if (!stream)
        return;
    const BASS::Song &song = stream->GetCurrentSong();
    setHtml(song.lyrics().isEmpty() ? anchor(showLyricsLink(), tr("Show lyrics")) : storedLyricsHtml(song));
}

void LyricsPanel::clearLyrics()
{
    clear();
    m_stream = nullptr;
    setToolTip(m_toolTip);
    setStatusTip(m_toolTip);
}

QString LyricsPanel::cleanSearchText(const QString &text)
{
    QString cleaned = text.toLower();
    for (QChar mark : {QLatin1Char('['), QLatin1Char('(')}) {
        const int at = cleaned.indexOf(mark);
        if (at > 0)
            cleaned = cleaned.left(at);
    }
    return cleaned.trimmed();
}

QString LyricsPanel::searchUrl(const QString &artist, const QString &title)
{
    const QString cleanArtist = cleanSearchText(artist);
    const QString cleanTitle = cleanSearchText(title);
    const uint check = uint(BASS::textHash(cleanArtist + cleanTitle));
    QUrl url(QT_EXT::serviceBase(AppSettings::instance().GetStationSiteUrl()) + QStringLiteral("/lyricssearch.aspx"));
    // Every character of the texts reaches the page as part of its value.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("artist"), QString::fromLatin1(QUrl::toPercentEncoding(cleanArtist)));
    query.addQueryItem(QStringLiteral("song"), QString::fromLatin1(QUrl::toPercentEncoding(cleanTitle)));
    query.addQueryItem(QStringLiteral("d"), QStringLiteral("lumetra"));
    query.addQueryItem(QStringLiteral("l"), QString::number(check));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void LyricsPanel::slot_textLyricsLinkClicked(const QUrl &url)
{
    if (!m_stream)
        return;
    const QString text = url.toString();
    if (!text.contains(WebBrowserPage::linkBase()))
        return;
    const BASS::Song &song = m_stream->GetCurrentSong();
    if (text.indexOf(QStringLiteral("show_lyrics_external"), 1) > 0) {
        QUrl search(AppSettings::instance().GetWebSearchUrl());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("q"),
                           QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("lyrics - ") + song.artistTitle())));
        search.setQuery(query);
        if (search.scheme() == QLatin1String("http") || search.scheme() == QLatin1String("https"))
            QT_EXT::openUrl(search.toString(QUrl::FullyEncoded));
        else
            ServiceAddresses::reportMissing(QStringLiteral("WebSearchUrl"));
        return;
    }
    if (text.indexOf(QStringLiteral("show_lyrics"), 1) <= 0)
        return;
    // The search goes to the station site: without its address nothing is
    // asked, and the panel says which address to set.
    if (!ServiceAddresses::unsetKeys({QStringLiteral("StationSiteUrl")}).isEmpty()) {
        setPlainText(ServiceAddresses::noticeText(QStringLiteral("StationSiteUrl")));
        return;
    }
    const int id = m_http->get(searchUrl(song.artist(), song.title()));
    if (id == 0) {
        setPlainText(m_http->errorString());
        return;
    }
    setPlainText(tr("Loading") + QStringLiteral("..."));
    m_pending.insert(id, m_stream);
}

void LyricsPanel::slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info || !m_pending.contains(info->id))
        return;
    // Only the finished search goes: a newer one stays pending.
    const QPointer<BASS::CBass> stream = m_pending.take(info->id);
    if (!stream || stream != m_stream)
        return;
    BASS::Song &song = stream->GetCurrentSong();
    QString html = foundHeader(song);
    bool found = false;
    if (info->error) {
        // The site is named with its address, and the search ends there.
        html += ServiceAddresses::unreachableText(QStringLiteral("StationSiteUrl"), info->errorText).toHtmlEscaped();
        setHtml(html);
        return;
    } else {
        const QString body = info->text.isEmpty() ? QString::fromUtf8(info->data) : info->text;
        QT_EXT::QtTextParse parse(body);
        QString lyrics;
        if (body.contains(QStringLiteral("<Results>"), Qt::CaseInsensitive)) {
            lyrics = parse.getElementText(QStringLiteral("Lyrics"));
            found = true;
        } else if (body.contains(QStringLiteral("<lyrics_body>"), Qt::CaseInsensitive)) {
            lyrics = parse.getElementText(QStringLiteral("lyrics_body"));
            found = true;
        }
        // The lyrics are text: shown as written, their line breaks kept.
        html += textHtml(lyrics);
    }
    if (found) {
        song.setLyrics(html);
    } else {
        html += tr("Nothing found") + QStringLiteral("<br>") + anchor(webSearchLink(), tr("Show lyrics"));
    }
    setHtml(html);
}

void LyricsPanel::slot_textChanged() {}
