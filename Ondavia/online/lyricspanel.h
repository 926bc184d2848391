#pragma once

#include "qhttpext.h"

#include <QMap>
#include <QPointer>
#include <QTextBrowser>

#include "cbass.h"

// The lyrics of the track a stream plays: the lyrics stored with its song,
// else a "Show lyrics" link that asks the lyrics search page and stores what
// it finds with the song. Nothing found offers a web search for the lyrics.
// The panel follows no link itself.
class LyricsPanel : public QTextBrowser
{
    Q_OBJECT
public:
    explicit LyricsPanel(QWidget *parent = nullptr, bool small = false);
    // The panel's text in the font's family and point size (the panel's
    // style sheet names its font, so a plain setFont would not show).
    void setPanelFont(const QFont &font);
    ~LyricsPanel() override;

    void showLyrics(BASS::CBass *stream);
    void clearLyrics();
    BASS::CBass *shownStream() const { return m_stream; }

    // The search address of a song (artist and title cleaned, lower case).
    static QString searchUrl(const QString &artist, const QString &title);
    // Lower case, cut before a "[" then a "(" that is not the first
    // character, trimmed.
    static QString cleanSearchText(const QString &text);
    // The internal links the panel writes.
    static QString showLyricsLink();
    static QString webSearchLink();

signals:
    void signal_lyricsFound(const QString &text);

public slots:
    void slot_textLyricsLinkClicked(const QUrl &url);
    void slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_textChanged();

private:
    QT_EXT::QHttpExt *m_http = nullptr;
    QPointer<BASS::CBass> m_stream;
    QMap<int, QPointer<BASS::CBass>> m_pending;
    QString m_toolTip;
};
