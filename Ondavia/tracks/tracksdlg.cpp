/*
 * Runs the two modes of the track dialog. In search mode search() asks the cover server for an
 * artist's albums, readAlbums() fills the combo box and requests the first album's tracks, and
 * readTracks() fills the list. Answers arrive later in slot_httpFinished(), which tells them apart
 * by the stored request ids. Activating a track searches its files and opens a second dialog in
 * file mode, whose choice is sent on by a signal. m_filling keeps the combo box from starting
 * requests while code fills it.
 */
#include "tracks/tracksdlg.h"

#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"
#include "widgets/scopedflag.h"
#include "webserviceconfig.h"

#include "formatting.h"
#include "messageboxes.h"

#include "ui_tracksdlg.h"

#include "environment.h"

#include <QApplication>
#include <QListWidgetItem>

// Needed for a row to carry the shared pointer in a QVariant, which fillTrackFiles() does not use
// but readTracks() does.
Q_DECLARE_METATYPE(QSharedPointer<LastFMTracks::Track>)

namespace {

// A row's record: the found file (file-choice mode) or the track.
const int kFileRole = Qt::UserRole;
// A role apart from the file's, because the two hold different types and are read back by type.
const int kTrackRole = Qt::UserRole + 1;

// Reads up to the marker and past it and past any marker that directly
// follows; the rest of the text when no marker follows.
QString readUpTo(const QString &text, int &pos, const QString &marker)
{
    // With the marker "<br>", "Blue<br><br>Red" gives "Blue" and leaves pos at the "R", so doubled
    // markers yield no empty piece in between.
    const int at = text.indexOf(marker, pos, Qt::CaseInsensitive);
    const QString piece = text.mid(pos, at < 0 ? -1 : at - pos);
    pos = at < 0 ? text.size() : at + marker.size();
    while (at >= 0 && text.midRef(pos, marker.size()).compare(marker, Qt::CaseInsensitive) == 0)
        pos += marker.size();
    return piece;
}

void skipPast(const QString &text, int &pos, const QString &marker)
{
    // Unlike readUpTo(), a missing marker leaves pos where it is, so the text that follows can
    // still be read.
    const int at = text.indexOf(marker, pos, Qt::CaseInsensitive);
    if (at < 0)
        return;
    pos = at + marker.size();
    while (text.midRef(pos, marker.size()).compare(marker, Qt::CaseInsensitive) == 0)
        pos += marker.size();
}

} // namespace

TracksDlg::TracksDlg(QWidget *parent, bool fileMode)
    : QT_EXT::BaseDialog(parent), ui(new Ui::TracksDlgClass), m_fileMode(fileMode)
{
    ui->setupUi(this);
    m_downloader = new QT_EXT::QHttpExt(this);
    m_lastFm = new LastFMTracks(this);
    connect(ui->lbTracks, &QListWidget::itemActivated, this, &TracksDlg::slot_trackItemActivated);
    connect(ui->btPlay, &QPushButton::clicked, this, &TracksDlg::slot_Play);
    connect(ui->btSearch, &QPushButton::clicked, this, &TracksDlg::slot_Search);
    connect(ui->cbAlbums, QOverload<const QString &>::of(&QComboBox::currentIndexChanged), this,
            &TracksDlg::slot_albumsCurrentIndexChanged);
    connect(m_downloader, &QT_EXT::QHttpExt::sig_Finished, this, &TracksDlg::slot_httpFinished);
    setWindowTitle(tr("Tracks"));
    if (fileMode) {
        // A file list needs no artist or album fields; only the list itself is used in this mode.
        for (QWidget *widget : {static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->label_2),
                                static_cast<QWidget *>(ui->cbAlbums), static_cast<QWidget *>(ui->teArtist),
                                static_cast<QWidget *>(ui->btSearch)})
            widget->hide();
    }
    // Rows are chosen by activation (double click or Enter).
    ui->btPlay->hide();
    AppSettings::instance().RestoreWindowGeometry(this);
}

TracksDlg::~TracksDlg()
{
    AppSettings::instance().SaveWindowGeometry(this);
}

void TracksDlg::fillTrackFiles(const LastFMTracks &tracks)
{
    // Override cursors are stacked, so this one must be matched by the restore at the end; an
    // early return in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->lbTracks->clear();
    QList<const LastFMTracks::TrackFile *> files;
    tracks.appendTrackFiles(files);
    for (const LastFMTracks::TrackFile *file : qAsConst(files)) {
        auto *item = new QListWidgetItem(file->artist + QStringLiteral(" - ") + file->title + QStringLiteral(" - ")
                                             + QT_EXT::secondsToTimeText(file->duration),
                                         ui->lbTracks);
        // The row stores only the pointer, so the search result has to stay alive as long as the
        // row or chosenFile() is used.
        item->setData(kFileRole, QVariant::fromValue(file));
    }
    if (files.isEmpty()) {
        // An empty list says why: the search's failure, or that it found none.
        const QString reason = tracks.failureText();
        auto *item = new QListWidgetItem(reason.isEmpty() ? tr("No track file was found") : reason, ui->lbTracks);
        // The row can be read but not selected, and it carries no file, which is how
        // slot_trackItemActivated() recognises it.
        item->setFlags(Qt::ItemIsEnabled);
    }
    QApplication::restoreOverrideCursor();
}

void TracksDlg::slot_Play()
{
    if (QListWidgetItem *item = ui->lbTracks->currentItem())
        slot_trackItemActivated(item);
}

void TracksDlg::slot_trackActivated(const LastFMTracks::Track *track)
{
    Q_UNUSED(track)
}

void TracksDlg::slot_trackItemActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    if (m_fileMode) {
        // The row that says why the list is empty chooses nothing.
        if (!item->data(kFileRole).isValid())
            return;
        // The choice is stored before accept(), since the caller reads chosenFile() once exec()
        // has returned.
        m_chosenFile = item->data(kFileRole).value<const LastFMTracks::TrackFile *>();
        accept();
        return;
    }
    // Rows that only show a message, such as "Nothing found", hold no track and end here.
    const auto track = item->data(kTrackRole).value<QSharedPointer<LastFMTracks::Track>>();
    if (!track)
        return;
    // The nested dialog is in file mode, so activating one of its rows takes the branch above and
    // does not open a further dialog.
    TracksDlg files(this, true);
    // The row shows the loading text while the files are searched and gets its own text back
    // before the nested dialog opens.
    const QString text = item->text();
    item->setText(tr("Loading") + QStringLiteral("..."));
    m_lastFm->searchTrackFiles(track->artist.name + QStringLiteral(" - ") + track->name, false);
    files.fillTrackFiles(*m_lastFm);
    item->setText(text);
    if (files.exec() == QDialog::Accepted)
        emit signal_trackFileActivated(files.chosenFile());
    // The dialog hides whether or not a file was chosen.
    hide();
}

// ---- the track search -----------------------------------------------------------

void TracksDlg::slot_Search()
{
    search(ui->teArtist->text(), ui->cbAlbums->currentText());
}

void TracksDlg::search(const QString &artist, const QString &album)
{
    // Changing the combo box emits its index signal; while the flag is set,
    // slot_albumsCurrentIndexChanged() ignores it and no second request starts.
    ScopedFlag filling(&m_filling, true);
    m_artist = artist;
    ui->teArtist->setText(artist);
    // With both names known the album list is not needed, and the tracks are requested at once.
    if (!album.isEmpty() && !artist.isEmpty()) {
        m_lastFm->clear();
        ui->cbAlbums->addItem(album);
        ui->cbAlbums->setCurrentIndex(0);
        requestTracks(artist, album);
        return;
    }
    ui->btSearch->hide();
    if (artist.isEmpty())
        return;
    QString path = QStringLiteral("cover_albums.php?artist={ARTIST}&format={FORMAT}");
    // Names are encoded before they go into the address, as "&" or a space in them would break the
    // query. {FORMAT} is filled in later by startCoverRequest().
    path.replace(QLatin1String("{ARTIST}"), QT_EXT::QHttpExt::encodeParam(artist));
    m_albumsRequestId = startCoverRequest(path, tr("Loading albums") + QStringLiteral("..."));
}

void TracksDlg::requestTracks(const QString &artist, const QString &album)
{
    QString path = QStringLiteral("cover_tracks.php?artist={ARTIST}&album={ALBUM}&format={FORMAT}");
    path.replace(QLatin1String("{ARTIST}"), QT_EXT::QHttpExt::encodeParam(artist));
    path.replace(QLatin1String("{ALBUM}"), QT_EXT::QHttpExt::encodeParam(album));
    // A newer request overwrites the id, so a late answer for an album chosen before matches
    // nothing and is dropped.
    m_tracksRequestId = startCoverRequest(path, tr("Loading") + QStringLiteral("..."));
}

int TracksDlg::startCoverRequest(const QString &pathAndQuery, const QString &loadingText)
{
    QString base = BASS::WebServiceConfig::base(AppSettings::instance().GetCoverServerUrl());
    if (base.isEmpty()) {
        ServiceAddresses::reportMissing(QStringLiteral("CoverServerUrl"));
        showOnlyRow(ServiceAddresses::noticeText(QStringLiteral("CoverServerUrl")));
        // 0 means that no request is running; slot_httpFinished() ignores that id, and the notice
        // stays in the list.
        return 0;
    }
    // Holding Ctrl asks the server for its "test" format and shows the address before the request
    // is sent.
    const bool test = QT_EXT::keyboardModifiers() & Qt::ControlModifier;
    QString url = base + QLatin1Char('/') + pathAndQuery;
    url.replace(QLatin1String("{FORMAT}"), test ? QStringLiteral("test") : QStringLiteral("html"));
    // The loading row goes in before the request, so that a failure to start can replace it below.
    showOnlyRow(loadingText);
    if (test)
        QT_EXT::msgInformation(url, QString(), this);
    const int id = m_downloader->get(url, true);
    if (id == 0)
        showOnlyRow(ServiceAddresses::unreachableText(QStringLiteral("CoverServerUrl"), m_downloader->errorString()));
    return id;
}

void TracksDlg::showOnlyRow(const QString &text)
{
    ui->lbTracks->clear();
    ui->lbTracks->addItem(text);
}

void TracksDlg::slot_albumsCurrentIndexChanged(const QString &album)
{
    if (!m_filling)
        requestTracks(m_artist, album);
}

void TracksDlg::slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    // The stored ids are 0 when idle, so an answer with id 0 would otherwise be taken for the
    // albums.
    if (!info || info->id == 0)
        return;
    // A failure names the address the lists come from.
    if (info->id == m_albumsRequestId) {
        ui->lbTracks->clear();
        m_albumsRequestId = 0;
        if (info->error)
            ui->lbTracks->addItem(ServiceAddresses::unreachableText(QStringLiteral("CoverServerUrl"), info->errorText));
        else
            readAlbums(info->text);
    } else if (info->id == m_tracksRequestId) {
        // The id is cleared before the text is read, so the same answer cannot be handled twice.
        m_tracksRequestId = 0;
        ui->lbTracks->clear();
        if (info->error)
            ui->lbTracks->addItem(ServiceAddresses::unreachableText(QStringLiteral("CoverServerUrl"), info->errorText));
        else if (info->text.isEmpty())
            ui->lbTracks->addItem(tr("Nothing found"));
        else
            readTracks(info->text);
    }
}

void TracksDlg::readAlbums(const QString &text)
{
    {
        // Adding the first item to an empty combo box makes it current; without the flag that
        // would request the tracks here and again below.
        ScopedFlag filling(&m_filling, true);
        ui->cbAlbums->clear();
        int pos = 0;
        while (pos < text.size()) {
            // "One<br>Two<br>" gives two albums. An empty name ends the list.
            const QString name = readUpTo(text, pos, QStringLiteral("<br>"));
            if (name.isEmpty())
                break;
            ui->cbAlbums->addItem(name, QVariant());
        }
        if (ui->cbAlbums->count() > 0)
            ui->cbAlbums->setCurrentIndex(0);
    }
    // The first album's tracks are requested explicitly, as the index change above was held back.
    if (ui->cbAlbums->count() > 0)
        requestTracks(m_artist, ui->cbAlbums->itemText(0));
    else
        ui->lbTracks->addItem(tr("Nothing found"));
}

void TracksDlg::readTracks(const QString &text)
{
    m_tracks.clear();
    int counter = 0;
    int pos = 0;
    while (pos < text.size()) {
        // For "<b>1</b> Song - Band</a>" the two skips and the loop over blanks leave pos at
        // "Song", and the row reads "Song - Band".
        skipPast(text, pos, QStringLiteral("<b>"));
        skipPast(text, pos, QStringLiteral("</b>"));
        while (pos < text.size() && (text.at(pos) == QLatin1Char(' ') || text.at(pos) == QLatin1Char('\t')))
            ++pos;
        const QString row = readUpTo(text, pos, QStringLiteral("</a>"));
        // A "<br>" inside the row means that the text up to the next "</a>" is no longer a single
        // track, so reading stops.
        if (row.isEmpty() || row.contains(QLatin1String("<br>")))
            break;
        auto track = QSharedPointer<LastFMTracks::Track>::create();
        const int dash = row.indexOf(QLatin1String(" - "));
        if (dash < 0) {
            track->name = row;
        } else {
            // The title comes first here: "Song - Band" gives the name "Song" and the artist
            // "Band", the reverse of the order used for the file search. Repeated separators are
            // skipped, and a later " - " stays in the artist.
            track->name = row.left(dash);
            int rest = dash + 3;
            while (row.midRef(rest, 3) == QLatin1String(" - "))
                rest += 3;
            track->artist.name = row.mid(rest);
        }
        auto *item = new QListWidgetItem(row, ui->lbTracks);
        item->setData(kTrackRole, QVariant::fromValue(track));
        // Keys count from 1 in row order; the map and the row share the same record.
        m_tracks.insert(++counter, track);
    }
    if (m_tracks.isEmpty())
        ui->lbTracks->addItem(tr("Nothing found"));
}
