/*
 * Shows the current track as captions on a column of buttons above its cover, and turns the user's
 * clicks into look-ups. A new track reaches m_artist and m_title from a text or from a stream's
 * song; updateTexts() then writes the header and the captions, and fitButtons() gives the buttons'
 * pane the height they need. Clicked buttons and activated links meet in runButton(), which emits
 * a signal for lyrics, biography and web search and calls the main window for tracks and albums.
 * The button index ties together the Button enum, ButtonLabels, the rows in the constructor and
 * m_buttons, so their order must agree.
 */
#include "htmlviews/treebrowserinfo.h"

#include "core/mainwindowapi.h"
#include "widgets/labelclick.h"
#include "widgets/maininfopanel.h"
#include "widgets/wrappingbutton.h"

#include "cbass.h"
#include "messageboxes.h"
#include "song.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <QSplitter>

namespace {

// The least of the cover the buttons' pane leaves when it grows.
constexpr int MinimumCoverHeight = 48;

// The buttons' labels, in the order of their indexes.
const char *const ButtonLabels[] = {QT_TRANSLATE_NOOP("TreeBrowserInfo", "Lyrics"),
                                    QT_TRANSLATE_NOOP("TreeBrowserInfo", "Tracks"),
                                    QT_TRANSLATE_NOOP("TreeBrowserInfo", "Albums"),
                                    QT_TRANSLATE_NOOP("TreeBrowserInfo", "Artist Information"),
                                    QT_TRANSLATE_NOOP("TreeBrowserInfo", "Google")};

} // namespace

TreeBrowserInfo::TreeBrowserInfo(QWidget *parent)
    : TreeBaseFrame(parent, false)
{
    setObjectName(QStringLiteral("TreeBrowserInfo"));
    m_inner = new TreeBaseFrame(this, true);
    m_cover = new LabelClick(this);
    m_info = new QLabel(m_inner);
    const QString labelSheet = QStringLiteral("QLabel { font: 12pt \"MS Shell Dlg 2\"; }");
    m_info->setStyleSheet(labelSheet);
    m_cover->setStyleSheet(labelSheet);
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setOpenExternalLinks(false);
    connect(m_info, &QLabel::linkActivated, this, &TreeBrowserInfo::slot_linkActivated);
    connect(m_cover, &LabelClick::signal_mouseButtonRight, this, &TreeBrowserInfo::slot_lblCoverArtMouseRightButton);
    m_cover->setAlignment(Qt::AlignCenter);
    m_cover->setScaledContents(true);
    // With the Ignored policy and no minimum size, the picture's own dimensions cannot push the
    // splitter; the cover is scaled to whatever space is left.
    m_cover->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_cover->setMinimumSize(0, 0);

    createSplitter(QStringLiteral("TreeBrowserInfoSplitter"), Qt::Vertical);
    m_inner->setMainWidget(m_info);
    splitter()->addWidget(m_inner);
    splitter()->addWidget(m_cover);
    setSplitterSizes({200, 200});

    // The label m_info serves as the container of the buttons, so its layout is the one
    // fitButtons() measures.
    auto *grid = new QGridLayout(m_info);
    grid->setVerticalSpacing(4);
    const struct
    {
        const char *icon;
        bool visible;
    } rows[] = {{"Lyrics_Active.ico", true},
                {"Track.png", true},
                {"Genre.png", false},
                {"Information.png", true},
                {"google.ico", false}};
    // The size of m_buttons before the append is the index of the button being made: it picks the
    // label and the grid row. Hidden buttons are appended as well, otherwise the indexes after
    // them would shift away from the enum.
    for (const auto &row : rows) {
        // A long artist or title takes another line of the caption.
        auto *button = new WrappingButton(QIcon(QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(row.icon)),
                                          tr(ButtonLabels[m_buttons.size()]), m_info);
        button->setMinimumHeight(48);
        button->setVisible(row.visible);
        connect(button, &QPushButton::clicked, this, &TreeBrowserInfo::slot_buttonClicked);
        grid->addWidget(button, m_buttons.size(), 0);
        m_buttons.append(button);
    }
}

TreeBrowserInfo::~TreeBrowserInfo() = default;

void TreeBrowserInfo::setTrack(const QString &text, bool lookUpLyrics)
{
    const QStringList parts = text.split(QStringLiteral(" - "));
    if (parts.size() < 2) {
        m_artist = text;
    } else {
        m_artist = parts.at(0).trimmed();
        m_title = parts.at(1).trimmed();
    }
    if (lookUpLyrics && !m_artist.isEmpty() && !m_title.isEmpty())
        emit signal_Lyrics(m_artist, m_title);
    updateTexts();
}

void TreeBrowserInfo::setCoverArt(BASS::CBass *stream, const QPixmap &picture)
{
    // The text set here takes the place of the picture and stays until a picture arrives or
    // endCoverSearch() removes it.
    if (picture.isNull()) {
        m_cover->clear();
        m_cover->setText(tr("Searching") + QStringLiteral("..."));
    } else {
        m_cover->setPixmap(picture);
    }
    // Without a stream only the cover changes; the track and its captions stay.
    if (!stream)
        return;
    m_artist = stream->GetCurrentSong().artist();
    m_title = stream->GetCurrentSong().title();
    updateTexts();
}

void TreeBrowserInfo::showStream(BASS::CBass *stream, const QPixmap &picture)
{
    // Clearing first means that a stream without a song or a picture shows nothing of the one
    // before it.
    clearTrack();
    if (!picture.isNull())
        m_cover->setPixmap(picture);
    if (!stream)
        return;
    m_artist = stream->GetCurrentSong().artist();
    m_title = stream->GetCurrentSong().title();
    // With both names empty the plain labels from clearTrack() stay; updateTexts() would write a
    // bare " - " into the header.
    if (!m_artist.isEmpty() || !m_title.isEmpty())
        updateTexts();
}

void TreeBrowserInfo::clearTrack()
{
    m_cover->clear();
    m_artist.clear();
    m_title.clear();
    // Forgetting the key makes updateTexts() write again even when the same track comes back;
    // otherwise it would return early and leave the plain labels.
    m_captionsFor.clear();
    m_inner->setHeaderText(QString());
    for (int index = 0; index < m_buttons.size(); ++index) {
        m_buttons[index]->setText(tr(ButtonLabels[index]));
        m_buttons[index]->setToolTip(QString());
    }
}

void TreeBrowserInfo::endCoverSearch()
{
    // While the label shows text its pixmap is null, so only the search text is removed and a
    // cover that has arrived stays.
    if (m_cover->pixmap(Qt::ReturnByValue).isNull())
        m_cover->clear();
}

void TreeBrowserInfo::showCoverImage(const QString &address)
{
    m_cover->setImage(address);
}

void TreeBrowserInfo::resizeEvent(QResizeEvent *event)
{
    TreeBaseFrame::resizeEvent(event);
    // A new width wraps the captions differently, so the height they need is worked out again.
    fitButtons();
}

void TreeBrowserInfo::fitButtons()
{
    // The buttons' pane takes the height their captions need from the
    // cover below it, as far as the panel has it.
    QSplitter *panes = splitter();
    QLayout *grid = m_info->layout();
    if (!panes || !grid || panes->count() < 2 || m_info->width() <= 0)
        return;
    const QList<int> sizes = panes->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The inner frame's height less the label's is what the header and margins take; the grid's
    // height at the present width is added. With a frame of 200, a label of 170 and a grid of 230
    // this gives 260; for panes of 200 and 200, 400 is at least 260 + 48, so they become 260 and
    // 140.
    const int needed = m_inner->height() - m_info->height() + grid->totalHeightForWidth(m_info->width());
    // The pane only grows here. Shorter captions leave the sizes alone, and so does a panel too
    // low to keep the minimum cover.
    if (needed > sizes.value(0) && total >= needed + MinimumCoverHeight)
        panes->setSizes({needed, total - needed});
}

// Writes the header, captions and tooltips from the stored track, but only when the track or the
// translated "for" differs from the last time; the word is part of the key so that a change of
// language counts.
void TreeBrowserInfo::updateTexts()
{
    const QString forText = tr("for");
    // A new track's texts come with its song and again with its cover.
    const QString captionsFor = m_artist + QLatin1Char('\n') + m_title + QLatin1Char('\n') + forText;
    if (captionsFor == m_captionsFor)
        return;
    m_captionsFor = captionsFor;
    m_inner->setHeaderText(m_artist + QStringLiteral(" - ") + m_title);
    QString artist = m_artist;
    QString title = m_title;
    // A single "&" in a button's text marks a shortcut key and is not drawn, so "A & B" is passed
    // as "A && B". The header gets the names unchanged.
    artist.replace(QLatin1Char('&'), QStringLiteral("&&"));
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (int index = 0; index < m_buttons.size(); ++index) {
        // The lyrics button names artist and title, the others the artist alone. Passing all
        // values in one arg() call fills the places in one pass, so a "%1" inside a title is not
        // taken for a place.
        const QString caption = index == LyricsButton
            ? QStringLiteral("%1 %2\n%3 - %4").arg(tr(ButtonLabels[index]), forText, artist, title)
            : QStringLiteral("%1 %2\n%3").arg(tr(ButtonLabels[index]), forText, artist);
        m_buttons[index]->setText(caption);
        m_buttons[index]->setToolTip(caption);
    }
    fitButtons();
}

QString TreeBrowserInfo::withoutBracket(const QString &text)
{
    // "Song (Live)" becomes "Song", while "(Intro) Song" has its bracket at 0 and stays whole,
    // since cutting there would leave nothing.
    const int bracket = text.indexOf(QLatin1Char('('));
    return (bracket > 0 ? text.left(bracket) : text).trimmed();
}

void TreeBrowserInfo::slot_buttonClicked()
{
    const int index = m_buttons.indexOf(qobject_cast<QPushButton *>(sender()));
    // A sender that is not in the list gives -1. Without artist and title there is nothing to look
    // up, so the click is ignored.
    if (index < 0 || (m_artist.isEmpty() && m_title.isEmpty()))
        return;
    runButton(index, withoutBracket(m_artist), withoutBracket(m_title));
}

// Does the work of one button for the names given. Lyrics, biography and web search leave as
// signals; tracks and albums need an artist and the main window, and without the window nothing
// happens.
void TreeBrowserInfo::runButton(int index, QString artist, QString title)
{
    MainWindowApi *window = mainWindowApi();
    switch (index) {
    case LyricsButton:
        emit signal_Lyrics(artist.trimmed(), title.trimmed());
        break;
    case TracksButton:
    case AlbumsButton:
        if (artist.isEmpty())
            QT_EXT::msgInformation(tr("Nothing found"));
        else if (window && index == TracksButton)
            window->showArtistTracks(artist);
        else if (window)
            window->showArtistAlbums(artist);
        break;
    case ArtistInfoButton:
        emit signal_artistInformation(artist);
        break;
    case GoogleButton:
        emit signal_artistGoogle(artist);
        break;
    default:
        break;
    }
}

void TreeBrowserInfo::slot_linkActivated(const QString &link)
{
    static const struct
    {
        const char *mark;
        int button;
    } links[] = {{"_tracks", TracksButton},
                 {"_albums", AlbumsButton},
                 {"_lyrics", LyricsButton},
                 {"_artistinfo", ArtistInfoButton},
                 {"_artistgoogle", GoogleButton}};
    for (const auto &entry : links) {
        // The mark has to follow some other text: a link that begins with it gives 0 and does not
        // match. The names go on as stored, whereas a clicked button has their brackets cut.
        if (link.indexOf(QLatin1String(entry.mark)) > 0) {
            runButton(entry.button, m_artist, m_title);
            return;
        }
    }
}

void TreeBrowserInfo::slot_lblCoverArtMouseRightButton(QWidget *widget, QPoint globalPos)
{
    Q_UNUSED(widget)
    MainInfoPanel::showCoverMenu(this, m_cover->pixmap(Qt::ReturnByValue), globalPos);
}
