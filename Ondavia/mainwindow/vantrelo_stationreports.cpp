// The station actions that reach the makers' station site: a report of a
// station that fails, a suggestion of a new station, a comment by mail, and
// the "like"; the share pages of Facebook and Twitter; the editor of a new
// own station. Posts go through the window's HTTP client; the thanks are
// shown once the site answered OK, and anything else (the site's error, an
// HTTP failure, no answer in time) puts its reason on the status bar. The
// site's addresses are settings; while one is empty nothing is sent.
#include "mainwindow/vantrelo.h"
#include "stringhelpers.h"

#include "categories/treetabsframe.h"
#include "streams/appstream.h"
#include "categories/treewrapper.h"
#include "dialogs/stationproperties.h"
#include "panels/treefavoritesframe.h"
#include "streams/httplogo.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"
#include "presets/favoritesindex.h"
#include "stationservice/lumetraapi.h"
#include "stationservice/stationsapi.h"
#include "ui_vantrelo.h"

#include "baseradioxmlrequest.h"
#include "desktophelpers.h"
#include "messageboxes.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace {

// A page under a configured address; empty while the address is.
QString pageAddress(const QString &base, const QString &path)
{
    // An empty result is the sign for "not set up": postToStationSite sends nothing for it, and
    // the share address builders pass it on so that their slots show a message instead of opening
    // a page.
    if (base.isEmpty())
        return QString();
    // One slash is put between the parts only where the base lacks it: "site" and "site/" with
    // "a.php" both give "site/a.php".
    return base.endsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path;
}

} // namespace

// ---- the forms -----------------------------------------------------------

QMap<QString, QString> Vantrelo::failedStationForm(const Preset &station) const
{
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("name"), station.stationName());
    fields.insert(QStringLiteral("url"), station.currentUrl());
    fields.insert(QStringLiteral("country"), station.country());
    fields.insert(QStringLiteral("website"), station.website());
    fields.insert(QStringLiteral("source"), reportSourceText());
    fields.insert(QStringLiteral("db_only"), QStringLiteral("false"));
    return fields;
}

// Takes the failure report's keys and adds genre, country_state and comments, which describe a
// station the site may not have yet.
QMap<QString, QString> Vantrelo::suggestionForm(const Preset &station) const
{
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("name"), station.stationName());
    fields.insert(QStringLiteral("url"), station.currentUrl());
    fields.insert(QStringLiteral("genre"), station.genre());
    fields.insert(QStringLiteral("country"), station.country());
    fields.insert(QStringLiteral("country_state"), station.countryState());
    fields.insert(QStringLiteral("website"), station.website());
    fields.insert(QStringLiteral("comments"), station.comment());
    fields.insert(QStringLiteral("source"), reportSourceText());
    fields.insert(QStringLiteral("db_only"), QStringLiteral("false"));
    return fields;
}

// ---- posting and the site's answers -------------------------------------

void Vantrelo::postToStationSite(const QString &address, const QMap<QString, QString> &fields,
                                 const QString &thanks)
{
    // Returns before a timer or an entry in m_sitePosts exists, so a refused post leaves nothing
    // to clean up.
    if (address.isEmpty() || !m_http) {
        showStatusMessage(tr("The station site is not set up: nothing was sent"), 0);
        return;
    }
    // This id ties the request, its timer and its later answer together; m_sitePosts is keyed by
    // it.
    const int id = m_http->post(address, fields, false);
    SitePost post;
    post.thanks = thanks;
    post.timer = new QTimer(this);
    post.timer->setSingleShot(true);
    // The lambda keeps the id, not the entry, because the answer may have removed the entry by the
    // time the timer fires.
    connect(post.timer, &QTimer::timeout, this, [this, id]() { sitePostTimedOut(id); });
    // The time is in milliseconds and at least 1: a setting of 0 or -5 gives 1, while 8000 stays
    // 8000. The timer fires only from the event loop, so the entry inserted below is in place by
    // then.
    post.timer->start(qMax(1, AppSettings::instance().GetStationSiteTimeout()));
    m_sitePosts.insert(id, post);
}

// Answer and timeout compete for the entry: whichever comes first erases it, and the other then
// finds none. That keeps a post from being reported twice.
void Vantrelo::sitePostTimedOut(int id)
{
    const auto it = m_sitePosts.find(id);
    if (it == m_sitePosts.end())
        return;
    // The timer is still emitting the signal that led here, so it is deleted later, from the event
    // loop, and not on the spot.
    it->timer->deleteLater();
    // Erased before the request is released, so an answer that still came in for this id would no
    // longer count as a post's.
    m_sitePosts.erase(it);
    if (m_http)
        m_http->releaseRequest(id);
    showStatusMessage(tr("The station site did not answer in time"), 0);
}

void Vantrelo::slot_httpExtReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    // The same non-zero id twice in a row is handled once. Only the latest id is remembered: of 5,
    // 5, 6 the second 5 is dropped. Id 0 is exempt and passes each time.
    if (!info || (info->id != 0 && info->id == m_lastHttpAnswer))
        return;
    m_lastHttpAnswer = info->id;
    const auto it = m_sitePosts.find(info->id);
    if (it == m_sitePosts.end()) {
        // Any other download of the window's client reports its answer.
        slot_downloadURLFinished(info->id, info->error);
        return;
    }
    // Copied out first, since erasing the entry invalidates the iterator. The entry goes before
    // any message box opens, so a timeout that fires while the box is up finds nothing to report.
    const QString thanks = it->thanks;
    it->timer->deleteLater();
    m_sitePosts.erase(it);

    if (info->error) {
        const QString reason = info->errorText.isEmpty() ? tr("The station site could not be reached")
                                                         : info->errorText;
        showStatusMessage(reason, 0);
        return;
    }
    BASS::BaseRadioXmlRequest request;
    // The decoded text is preferred; only when it is empty are the raw bytes read as UTF-8.
    const QString reply = info->text.isEmpty() ? QString::fromUtf8(info->data) : info->text;
    // Either branch fills the request with the site's result code and message. The local reader
    // lets an answer be judged even when the window has no station client.
    if (m_stationsApi) {
        m_stationsApi->api().parseError(reply, &request);
    } else {
        LumetraAPI reader;
        reader.parseError(reply, &request);
    }
    // Result code 1 alone counts as accepted and brings up the thanks. With any other code the
    // site's message is shown, or a general text when it gave none.
    if (request.resultCode() == 1) {
        showStatusMessage(request.errorMessage(), 0);
        QT_EXT::msgInformation(thanks);
        return;
    }
    QString reason = request.errorMessage();
    if (reason.isEmpty())
        reason = tr("The station site did not take it");
    showStatusMessage(reason, 0);
}

// ---- reports and suggestions ---------------------------------------------

void Vantrelo::slot_reportFailedStation()
{
    const QSharedPointer<Preset> station = selectedStation();
    if (station)
        reportFailedStation(station.data());
}

void Vantrelo::reportFailedStation(Preset *station)
{
    if (!station)
        return;
    postToStationSite(pageAddress(AppSettings::instance().GetStationSiteUrl(),
                                  QStringLiteral("add_failed_station_post.php")),
                      failedStationForm(*station),
                      QStringLiteral("%1. %2.").arg(tr("Report sent"), tr("Thank you")));
}

// The report function takes a non-const pointer, so it gets a copy and the caller's record cannot
// be changed through it.
void Vantrelo::reportStationProblem(const Preset &station)
{
    Preset copy(station);
    reportFailedStation(&copy);
}

void Vantrelo::slot_suggestNewStation()
{
    StationProperties dialog(this, false);
    dialog.setUrlOptional();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The suggested station is only sent: it is not added to the favourites, unlike one from
    // slot_addNewStation.
    const Preset station(dialog.preset());
    postToStationSite(pageAddress(AppSettings::instance().GetStationSiteUrl(),
                                  QStringLiteral("add_new_station_post.php")),
                      suggestionForm(station), tr("Suggestion sent - Thank you."));
}

void Vantrelo::slot_addComment()
{
    const QString address = AppSettings::instance().GetSupportMailAddress();
    if (address.isEmpty()) {
        showStatusMessage(tr("No support address is set up"), 0);
        return;
    }
    // The subject is encoded because a plain "&" or "#" in it would end the subject early in a
    // mailto address.
    QT_EXT::openUrl(QStringLiteral("mailto:") + address
                    + QStringLiteral("?subject=%1").arg(QT_EXT::toPercentEncoding(reportSourceText())));
}

// ---- new stations --------------------------------------------------------

void Vantrelo::slot_addNewStation()
{
    StationProperties dialog(this, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Preset station(dialog.preset());
    // The id has to exist before the station is stored, because favourites are looked up by
    // station id.
    station.ensureIds();
    station.setDateAdded(QDateTime::currentDateTime());
    station.setFavorite(true);
    if (addFavorite(station))
        slot_favoriteAdded(station);
}

// The station lists pass a read-only flag: a station that is no favourite
// is only shown.
bool Vantrelo::showStationProperties(Preset &station, bool readOnly)
{
    AppSettings::FtpLogin login;
    AppSettings::instance().GetFtpLogin(login);
    // All three login parts must be filled in, and Ctrl held as well; otherwise the ordinary
    // properties dialog opens.
    const bool ftpLogin = !login.host.isEmpty() && !login.userName.isEmpty() && !login.password.isEmpty();
    if (ftpLogin && (heldModifiers() & Qt::ControlModifier)) {
        // The program has no station add/edit dialog of the station
        // service's: the box says so and no dialog opens.
        QT_EXT::msgInformation(tr("Not available"));
        return false;
    }

    // The dialog starts from the favourite's record where there is one. The caller's station takes
    // those values even if the dialog is then cancelled or read-only.
    if (const QSharedPointer<Preset> favorite = findFavorite(station.stationId()))
        if (favorite.data() != &station)
            station = *favorite;
    StationProperties dialog(this, readOnly);
    dialog.setPreset(&station);
    if (dialog.exec() != QDialog::Accepted || readOnly)
        return false;

    const Preset edited(dialog.preset());
    AppStream *stream = currentStream();
    // Compared while station still holds the old values. If the playing station goes from volume
    // 80 to 60, the 60 is applied to the playback at once; a station without an id is never
    // matched with the stream.
    if (edited.volume() != station.volume() && stream && !station.stationId().isEmpty()
        && stream->stationID() == station.stationId())
        setVolumeChanged(edited.volume(), true);

    // Has to be worked out before the assignment below, after which both folders would be equal.
    const bool folderChanged = edited.folder() != station.folder();
    station = edited;
    updateStationEntry(&station, false);
    if (const QSharedPointer<Preset> favorite = findFavorite(station.stationId()))
        if (favorite.data() != &station)
            station = *favorite;
    if (folderChanged) {
        updateStationEntry(&station, false);
        // A new folder name joins the list once, before the favourites page is reloaded; a station
        // without a folder adds nothing.
        if (station.hasFolder() && !favoriteFolders().contains(station.folder()))
            favoriteFolders().append(station.folder());
        if (TreeFavoritesFrame *panel = favoritesPanel())
            panel->reloadFavorites(true);
    }
    if (TreeFavoritesFrame *panel = favoritesPanel())
        panel->refreshFolderMenus();
    return true;
}

void Vantrelo::slot_AddStationDlg_Accepted(const AddStationOutcome &outcome)
{
    if (!outcome.changedOnline)
        return;
    const QString stationId = outcome.preset.stationId();
    bool changed = false;
    bool favoriteUpdated = false;
    if (!outcome.addedOnline) {
        const PresetPtr favorite = findFavoriteStation(stationId);
        if (!favorite)
            return;
        if (outcome.deletedOnline) {
            // The removal works on a copy, which stays valid whatever happens to the favourite's
            // own record meanwhile.
            const Preset removed(*favorite);
            slot_favoriteRemoved(removed);
        } else {
            *favorite = outcome.preset;
            changed = true;
            favoriteUpdated = true;
            // The assignment has replaced the favourite flag too, so the database is written only
            // if the new record still carries it.
            if (favorite->isFavorite())
                if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
                    database->saveStation(*favorite, 1);
        }
    } else if (m_treeTabsFrame) {
        // Category 7: the directory's list of the user's own stations.
        if (TreeWrapper *wrapper = m_treeTabsFrame->wrapper(7))
            if (wrapper->isLoaded())
                wrapper->refresh();
    }
    if (outcome.logoUploaded) {
        if (outcome.preset.isExternal()) {
            if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
                database->setLogo(stationId);
            // The local file goes so that the earlier picture is not found there again. If there
            // is no such file, the call just fails without effect.
            QFile::remove(HttpLogo::localLogoFile(outcome.preset.logoPath(false)));
        }
        // A new logo alone is enough to refresh the views, also for a station just added or
        // deleted online.
        changed = true;
    }
    if (changed && m_treeTabsFrame) {
        m_treeTabsFrame->filterViews(stationId);
        if (favoriteUpdated)
            if (const PresetPtr favorite = findFavoriteStation(stationId))
                m_treeTabsFrame->updateStation(*favorite);
    }
}

// ---- sharing and liking --------------------------------------------------

QString Vantrelo::facebookShareAddress(const QString &text) const
{
    const AppSettings &settings = AppSettings::instance();
    const QString sharer = pageAddress(settings.GetFacebookShareUrl(), QStringLiteral("sharer/sharer.php"));
    const QString page = pageAddress(settings.GetStationSharePageUrl(), QStringLiteral("facebook_sharer_od.php"));
    if (sharer.isEmpty() || page.isEmpty())
        return QString();
    // The text is encoded twice, here for the inner page and below as part of that page's whole
    // address. "A B" becomes "A%20B" and then "A%2520B"; with one pass, the inner query would mix
    // with the sharer's own.
    const QString inner = page + QStringLiteral("?t=") + QT_EXT::toPercentEncoding(text);
    return sharer + QStringLiteral("?u=") + QT_EXT::toPercentEncoding(inner);
}

QString Vantrelo::twitterShareAddress(const QString &text) const
{
    const QString tweet = pageAddress(AppSettings::instance().GetTwitterShareUrl(), QStringLiteral("intent/tweet"));
    if (tweet.isEmpty())
        return QString();
    return tweet + QStringLiteral("?text=") + QT_EXT::toPercentEncoding(text);
}

void Vantrelo::slot_shareFacebook()
{
    const QString address = facebookShareAddress(shareText());
    if (address.isEmpty())
        showStatusMessage(tr("No share page is set up"), 0);
    else
        QT_EXT::openUrl(address);
}

void Vantrelo::slot_shareTwitter()
{
    const QString address = twitterShareAddress(shareText());
    if (address.isEmpty())
        showStatusMessage(tr("No share page is set up"), 0);
    else
        QT_EXT::openUrl(address);
}

void Vantrelo::slot_shareLike()
{
    AppStream *stream = currentStream();
    if (!stream)
        return;
    likeStationId(stream->GetStationID());
}

void Vantrelo::likeStation(const Preset &station)
{
    likeStationId(station.stationId());
}

void Vantrelo::likeStationId(const QString &stationId)
{
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("station_id"), stationId);
    postToStationSite(pageAddress(AppSettings::instance().GetStationLikePageUrl(), QStringLiteral("likestation.aspx")),
                      fields, QStringLiteral("%1. %2.").arg(tr("Station liked"), tr("Thank you")));
}
