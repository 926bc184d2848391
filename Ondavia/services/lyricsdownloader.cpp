/*
 * Looks up a song's lyrics in two chained requests. getLyrics() sends the API query;
 * slot_httpFinished reads the page's address from the reply and sends the second request, whose
 * page lyricsOfPage() turns into text. m_pending maps each open request's id to its kind, which
 * tells the slot which step a reply belongs to; replies with other ids are ignored.
 */
#include "services/lyricsdownloader.h"

#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"

#include "qtextparse.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QUrlQuery>

// The client gets no parent, so the destructor has to delete it.
LyricsDownloader::LyricsDownloader(QObject *parent)
    : QObject(parent), m_http(new QT_EXT::QHttpExt)
{
    connect(m_http, &QT_EXT::QHttpExt::signal_Finished, this, &LyricsDownloader::slot_httpFinished);
}

LyricsDownloader::~LyricsDownloader()
{
    delete m_http;
}

bool LyricsDownloader::isBusy() const
{
    return m_http->isBusy();
}

void LyricsDownloader::abort()
{
    // An aborted request reports nothing: what the user sees is the reason
    // the caller gives.
    m_pending.clear();
    m_http->abortAll();
}

static QString wikiBase()
{
    QString base = AppSettings::instance().GetLyricsWikiUrl().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void LyricsDownloader::getLyrics(const QString &artist, const QString &title)
{
    // Without the wiki's address nothing is asked: the answer says so.
    if (wikiBase().isEmpty()) {
        emit signal_Ready(ServiceAddresses::noticeText(QStringLiteral("LyricsWikiUrl")), true);
        ServiceAddresses::reportMissing(QStringLiteral("LyricsWikiUrl"));
        return;
    }
    QString url = wikiBase() + QStringLiteral("/api.php?artist={1}&song={2}&fmt=xml");
    // Encoding also escapes braces: an artist named "{2}" becomes "%7B2%7D", which the second
    // replacement leaves alone.
    url.replace(QStringLiteral("{1}"), QString::fromLatin1(QUrl::toPercentEncoding(artist)));
    url.replace(QStringLiteral("{2}"), QString::fromLatin1(QUrl::toPercentEncoding(title)));
    request(url, ApiQuery);
}

void LyricsDownloader::request(const QString &url, Kind kind)
{
    const int id = m_http->get(url);
    // An id of 0 means that no request was started and no reply will come, so the failure is
    // reported before this method returns.
    if (id == 0) {
        emit signal_Ready(m_http->errorString(), true);
        return;
    }
    m_pending.insert(id, kind);
}

QString LyricsDownloader::lyricsOfPage(const QString &page)
{
    QT_EXT::QtTextParse parse(page);
    parse.find(QStringLiteral("<div class='lyricbox'>"));
    parse.skipPast(QStringLiteral("</div>"));
    QString html = parse.readUpTo(QStringLiteral("<!"));
    // The page's markup goes; its line breaks stay.
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    // The text is cut at its breaks first, because the conversion to plain text takes them for
    // markup. That conversion also turns entities into characters, so each line is escaped again.
    QStringList lines;
    for (const QString &line : html.split(lineBreak))
        lines << QTextDocumentFragment::fromHtml(line).toPlainText().toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

void LyricsDownloader::slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info || !m_pending.contains(info->id))
        return;
    // take() removes the id, so a reply is handled once.
    const int kind = m_pending.take(info->id);
    // A failed request says why.
    if (info->error) {
        emit signal_Ready(info->errorText.isEmpty() ? tr("Not found") : info->errorText, true);
        return;
    }
    const QString body = info->text.isEmpty() ? QString::fromUtf8(info->data) : info->text;
    if (kind == LyricsPage) {
        emit signal_Ready(QStringLiteral("<html><center>") + lyricsOfPage(body) + QStringLiteral("</center></html>"),
                          false);
        return;
    }
    QT_EXT::QtTextParse parse(body);
    if (parse.getElementText(QStringLiteral("lyrics")) == QLatin1String("Not found")) {
        emit signal_Ready(QStringLiteral("Not found"), true);
        return;
    }
    // The address may stand before the element just read, so the search starts over.
    parse.rewind();
    QString url = parse.getElementText(QStringLiteral("url"));
    if (!url.isEmpty())
        url = QUrl::fromPercentEncoding(url.toLatin1());
    // Only pages of the wiki itself are read.
    const QUrl page(url);
    // The wiki's address is read again here, so the page is held against the setting as it is now.
    // A relative address has no host or scheme and ends as "Not found".
    const QUrl wiki(wikiBase());
    if (url.isEmpty() || !page.isValid() || page.host().compare(wiki.host(), Qt::CaseInsensitive) != 0
        || (page.scheme() != QLatin1String("http") && page.scheme() != QLatin1String("https"))) {
        emit signal_Ready(QStringLiteral("Not found"), true);
        return;
    }
    request(url, LyricsPage);
}
