#pragma once

#include "browser/treebaseframe.h"

#include <QPixmap>

class LyricsDownloader;
class TreeBrowserInfo;
class TreeBrowserView;
namespace BASS { class CBass; }
namespace QT_EXT { class ArtistInfo; }

// The track information of the "Currently Playing" page: the cover and
// buttons on the left, a web view on the right that shows the lyrics and
// the artist's biography the buttons ask for, web searches and the
// station's web site.
class TreeBrowserFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeBrowserFrame(QWidget *parent = nullptr);
    ~TreeBrowserFrame() override;

    void setCoverArt(BASS::CBass *stream, const QPixmap &picture);
    void showCoverImage(const QString &address);
    // "artist - title": with the lyrics looked up, or only shown.
    void showTrack(const QString &text);
    void setTrack(const QString &text);
    void clearCoverArt();
    // The stream now shown (none: nothing plays): its song and picture, an
    // empty view, and no look-up of the track before it left running.
    void showStream(BASS::CBass *stream, const QPixmap &picture);
    void endCoverSearch();
    void lookUpArtistInfo(const QString &artist);
    virtual void openAddress(const QString &text);

    TreeBrowserView *view() const { return m_view; }
    TreeBrowserInfo *info() const { return m_info; }
    TreeBaseFrame *innerFrame() const { return m_inner; }

    // Asks for a track ("artist - title") with the label, text as the
    // proposal; false when cancelled (an empty answer asks again). The answer
    // splits at its first " - ", else at its first "-"; without either it
    // is the artist alone and the title stays.
    bool askTrack(const QString &label, QString &text, QString &artist, QString &title);

    // The web search address of a track: "&" read as " and ", the artist,
    // " - " and the title (when there is one) as the query "q".
    static QString webSearchUrl(const QString &artist, const QString &title);

public slots:
    void slot_Lyrics(const QString &artist, const QString &title);
    void slot_Google();
    void slot_Website();
    void slot_Amazon();
    void slot_artistInfo(const QString &artist);
    void slot_artistGoogle(const QString &artist);
    void slot_lyricsReady(const QString &text, bool failed);
    void slot_artistInfoReady();
    // The menu of the track's searches, the station's web site and a typed
    // address, at a point of the buttons' pane.
    void slot_webMenu(const QPoint &pos);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void showMessage(const QString &text);
    // An artist's biography as Last.fm writes it, as the view shows it: its
    // blank lines part paragraphs, its line breaks stay, and of its markup
    // only what the HTML sanitizer lets through (links, emphasis) is kept.
    static QString biographyHtml(const QString &biography);

    // The current stream's song fills an empty artist and title.
    static void fillFromCurrentSong(QString &artist, QString &title);

    LyricsDownloader *m_lyrics = nullptr;
    QT_EXT::ArtistInfo *m_artistInfo = nullptr;
    TreeBaseFrame *m_inner = nullptr;
    TreeBrowserView *m_view = nullptr;
    TreeBrowserInfo *m_info = nullptr;
    // Set while an aborted artist look-up may still answer.
    bool m_dropArtistReply = false;
};
