#pragma once

#include "browser/treebaseframe.h"

#include <QList>
#include <QPixmap>
#include <QString>

class LabelClick;
class QLabel;
class QPushButton;
namespace BASS { class CBass; }

// The left pane of the track information: the track in its header, the
// Lyrics, Tracks and Artist Information buttons (Albums and Google hidden)
// and the cover picture under them.
class TreeBrowserInfo : public TreeBaseFrame
{
    Q_OBJECT
public:
    enum Button { LyricsButton, TracksButton, AlbumsButton, ArtistInfoButton, GoogleButton };

    explicit TreeBrowserInfo(QWidget *parent = nullptr);
    ~TreeBrowserInfo() override;

    // "artist - title" (split at the first " - "; without one only the
    // artist changes); with lookUpLyrics the lyrics are asked for.
    void setTrack(const QString &text, bool lookUpLyrics);
    // The picture (a null one: "Searching..."), the track of the stream's song.
    void setCoverArt(BASS::CBass *stream, const QPixmap &picture);
    void showCoverImage(const QString &address);
    void clearCoverArt() {}
    // Another stream is shown: its song (none: the buttons' plain labels)
    // and the picture it has (none: an empty cover).
    void showStream(BASS::CBass *stream, const QPixmap &picture);
    // No track: the plain labels, no header, no cover.
    void clearTrack();
    // A cover search that ended without a picture: "Searching..." goes.
    void endCoverSearch();

    QString artist() const { return m_artist; }
    QString title() const { return m_title; }
    QPushButton *button(Button which) const { return m_buttons.value(which); }
    LabelClick *coverLabel() const { return m_cover; }
    TreeBaseFrame *innerFrame() const { return m_inner; }

    // A text cut before a "(" that is not its first character, trimmed.
    static QString withoutBracket(const QString &text);

signals:
    void signal_Lyrics(const QString &artist, const QString &title);
    void signal_artistInformation(const QString &artist);
    void signal_artistGoogle(const QString &artist);

public slots:
    void slot_buttonClicked();
    // A link of the buttons' label ("…_tracks", "_albums", "_lyrics",
    // "_artistinfo", "_artistgoogle") runs that button for the stored track.
    void slot_linkActivated(const QString &link);
    // The cover's menu: copy, save, refresh.
    void slot_lblCoverArtMouseRightButton(QWidget *widget, QPoint globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateTexts();
    void fitButtons();
    void runButton(int index, QString artist, QString title);

    TreeBaseFrame *m_inner = nullptr;
    QLabel *m_info = nullptr;
    LabelClick *m_cover = nullptr;
    QList<QPushButton *> m_buttons;
    QString m_artist;
    QString m_title;
    // What the captions were last written for (track and language).
    QString m_captionsFor;
};
