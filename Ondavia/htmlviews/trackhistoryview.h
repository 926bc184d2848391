#pragma once

#include "htmlviews/webbrowserpage.h"

#include <QString>

// Base of the HTML pages that list tracks. Also builds the music store's
// search address for a track text, which the window's purchase command opens.
class TrackHistoryView : public WebBrowserPage
{
    Q_OBJECT
public:
    explicit TrackHistoryView(QWidget *parent = nullptr);
    ~TrackHistoryView() override;

    // The store search address for a text: the configured template,
    // percent-decoded once, with "{0}" replaced by the keyword. In the
    // keyword " " becomes "+", "&" becomes "and", "?" and "/" go; what is
    // left is percent-encoded, so "#", "%" and "+" of the text stay part
    // of the keyword.
    static QString storeSearchUrl(const QString &text);
    // The same with the template given (the settings are not read).
    static QString storeSearchUrl(const QString &text, const QString &addressTemplate);
};
