#include "htmlviews/trackhistoryview.h"

#include "settings/appsettings.h"

#include <QUrl>

TrackHistoryView::TrackHistoryView(QWidget *parent)
    : WebBrowserPage(parent)
{
}

TrackHistoryView::~TrackHistoryView() = default;

QString TrackHistoryView::storeSearchUrl(const QString &text)
{
    return storeSearchUrl(text, AppSettings::instance().GetStoreSearchUrl());
}

QString TrackHistoryView::storeSearchUrl(const QString &text, const QString &addressTemplate)
{
    const QString decoded = QUrl::fromPercentEncoding(addressTemplate.toUtf8());
    QString keyword = text;
    keyword.replace(QLatin1Char('&'), QLatin1String("and"));
    keyword.remove(QLatin1Char('?'));
    keyword.remove(QLatin1Char('/'));
    // Each word is encoded on its own and the words joined with "+", so a
    // "+" of the text itself arrives as "%2B".
    QStringList words = keyword.split(QLatin1Char(' '));
    for (QString &word : words)
        word = QString::fromLatin1(QUrl::toPercentEncoding(word));
    QString address = decoded;
    address.replace(QLatin1String("{0}"), words.join(QLatin1Char('+')));
    return address;
}
