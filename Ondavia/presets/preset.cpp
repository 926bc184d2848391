/*
 * Holds a radio station's record with its texts, counters, dates, logo and streams, and converts
 * it to and from the stored option text, XML, the engine's station and a tree item. The stream
 * marked current, or the first one when none is marked, decides the address, type, bitrate and
 * source the record reports. Copying a record makes new stream objects, so marking another stream
 * in the copy leaves the source alone. Dates handed over as text are parsed when they are first
 * read.
 */
#include "preset.h"

#include "jsonvariant.h"
#include "formatting.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/databaseenvironment.h"
#include "station.h"
#include "stationstream.h"
#include "stringhash.h"
#include "treestationitem.h"
#include "webserviceconfig.h"
#include "outsidepictures.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// The compiled-in pictures live in the static core library; the resource
// macro must be used outside any namespace.
static void initPictureResources()
{
    Q_INIT_RESOURCE(ondavia_icons);
}

namespace {
const char *const kFullDateFormat = "yyyy-MM-dd hh:mm:ss";

// The stored "yyyy-MM-dd hh:mm:ss" form read by hand: the general parser
// costs more than the rest of a station's row, and lists load thousands.
// Anything else, or a date the digits do not make, goes to the parser.
QDateTime fullDate(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')) {
        bool digits = true;
        // A character that is no digit still goes into the sum, but it clears the flag and the
        // result is then thrown away. With at most four characters a call, the sum stays far
        // inside an int whatever the characters are.
        auto number = [&text, &digits](int from, int count) {
            int value = 0;
            for (int i = from; i < from + count; ++i) {
                const ushort c = text.at(i).unicode();
                if (c < '0' || c > '9')
                    digits = false;
                value = value * 10 + int(c - '0');
            }
            return value;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (digits && date.isValid() && time.isValid()) {
            const QDateTime when(date, time);
            // A date and a time that are each valid can still name an hour that a clock change
            // skips, so the pair is tested again.
            if (when.isValid())
                return when;
        }
    }
    return QDateTime::fromString(text, QLatin1String(kFullDateFormat));
}
// Qt's text date form, written with the C locale so that every reader can
// parse it whatever its own language.
const char *const kXmlDateFormat = "ddd MMM d hh:mm:ss yyyy";
const char *const kResourceFolder = ":/Vantrelo/Resources/";

const char *const kLastFmScheme = "lastfm://";
const char *const kLastFmDomain = "last.fm";
const char *const kLive365Domain = "live365.com";
const char *const kShoutcastPrefix = "http://www.shoutcast.com/";

QString dateText(const QDateTime &when, bool full)
{
    if (!when.isValid())
        return QString();
    // The full form is the one fullDate reads back by hand. The short one carries the month name
    // in the system's language and does not fit that reader.
    return full ? when.toString(kFullDateFormat) : QLocale::system().toString(when, QStringLiteral("dd-MMM-yyyy"));
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// The whole text must be a number that fits an int, otherwise the result is 0: "128" gives 128,
// "128k" gives 0. Callers cannot tell an unreadable text from a real 0.
int decimal(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString tr(const char *text)
{
    // A text without a translation comes back as it was passed in.
    return QCoreApplication::translate("Preset", text);
}

QString resource(const char *name)
{
    return QLatin1String(kResourceFolder) + QLatin1String(name);
}

QStringList splitList(const QString &text)
{
    // The separator is a comma with a space after it: "Jazz, Blues" gives two entries,
    // "Jazz,Blues" stays one. firstGenre differs, as it cuts at the comma alone.
    return text.split(QStringLiteral(", "), Qt::SkipEmptyParts);
}
} // namespace

Preset::Preset()
{
    clear();
}

// Unlike the default constructor, this one leaves the last played time unset and does not ask the
// clock.
Preset::Preset(Blank)
{
    clearFields();
}

Preset::Preset(const Preset &other)
{
    // copyFrom does not take over the shortcut number, so it has to be set here first. A new copy
    // therefore starts with shortcut 0, while a record that is assigned to keeps the one it had.
    clear();
    copyFrom(other);
}

Preset &Preset::operator=(const Preset &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

Preset::~Preset() = default;

void Preset::clear()
{
    clearFields();
    m_lastPlayed = QDateTime::currentDateTime();
}

void Preset::clearFields()
{
    m_stationId.clear();
    m_stationName.clear();
    m_logo.clear();
    m_country.clear();
    m_countryState.clear();
    m_comment.clear();
    m_website.clear();
    m_genre.clear();
    m_network.clear();
    m_city.clear();
    m_toolbar.clear();
    m_customTag.clear();
    m_equalizer.clear();
    m_onNow.clear();
    m_onNext.clear();
    m_lastPlayed = QDateTime();
    m_recordMode = m_played = m_volume = m_shortcut = m_state = m_page = 0;
    m_position = -1;
    m_owner = nullptr;
    m_silent = m_favorite = m_trackFile = m_external = m_dynamicBoost = false;
    m_streams.clear();
}

void Preset::copyFrom(const Preset &other)
{
    // A list of new records; the source may be this record's own list
    // (never: self-assignment is refused), so take the pointers first.
    const QList<PresetStreamPtr> source = other.m_streams;
    m_streams.clear();
    // Each stream becomes a new object. addStreamRecord passes over one whose id, or for want of
    // an id whose address, is in the list already; false means that no mark is moved here.
    for (const PresetStreamPtr &stream : source)
        addStreamRecord(PresetStreamPtr::create(*stream), false);
    m_stationId = other.m_stationId;
    m_stationName = other.m_stationName;
    m_logo = other.m_logo;
    m_country = other.m_country;
    m_countryState = other.m_countryState;
    m_comment = other.m_comment;
    m_website = other.m_website;
    m_genre = other.m_genre;
    m_tags = other.m_tags;
    m_userTags = other.m_userTags;
    m_network = other.m_network;
    m_city = other.m_city;
    m_toolbar = other.m_toolbar;
    m_customTag = other.m_customTag;
    m_equalizer = other.m_equalizer;
    m_folder = other.m_folder;
    m_recordingFormat = other.m_recordingFormat;
    m_recordingDateFormat = other.m_recordingDateFormat;
    m_recordingFolder = other.m_recordingFolder;
    m_radiotimeId = other.m_radiotimeId;
    m_onNow = other.m_onNow;
    m_onNext = other.m_onNext;
    m_dateAdded = other.m_dateAdded;
    m_lastPlayed = other.m_lastPlayed;
    m_logoPixmap = other.m_logoPixmap;
    m_recordMode = other.m_recordMode;
    m_silent = other.m_silent;
    m_favorite = other.m_favorite;
    m_trackFile = other.m_trackFile;
    m_external = other.m_external;
    m_dynamicBoost = other.m_dynamicBoost;
    m_played = other.m_played;
    m_volume = other.m_volume;
    m_position = other.m_position;
    m_state = other.m_state;
    m_page = other.m_page;
    m_owner = other.m_owner;
}

// ---- derived texts ----------------------------------------------------------------

QString Preset::locationText() const
{
    const QString country = CLangManager::instance().originalCountry(m_country);
    if (m_countryState.isEmpty())
        return country;
    return country + QStringLiteral(", ") + m_countryState;
}

// The limit counts the characters kept, without the dots: with n = 10 a comment of 25 characters
// comes back 13 long, and one of exactly 10 comes back whole.
QString Preset::shortComment(int n) const
{
    if (m_comment.size() <= n)
        return m_comment;
    return m_comment.left(n) + QStringLiteral("...");
}

QString Preset::firstGenre() const
{
    // Without a comma the whole text is returned as it stands; trimming happens just to the part
    // before a comma.
    const int comma = m_genre.indexOf(QLatin1Char(','));
    return comma < 0 ? m_genre : m_genre.left(comma).trimmed();
}

QStringList Preset::genreList() const
{
    return splitList(m_genre);
}

QStringList Preset::tagList() const
{
    return splitList(m_tags);
}

QString Preset::genresAndTags() const
{
    QString text = m_genre;
    for (const QString &tag : tagList()) {
        // The tag is looked for anywhere in the text built so far, whatever its case, not among
        // whole entries. Genre "Hard Rock" with the tags "rock, Jazz" gives "Hard Rock, Jazz". A
        // tag listed twice is added once for the same reason.
        if (text.contains(tag, Qt::CaseInsensitive))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += tag;
    }
    return text;
}

QString Preset::playedText() const
{
    return QStringLiteral("Played %1 times").arg(m_played);
}

QString Preset::playedShort() const
{
    if (m_played < 1000)
        return QString::number(m_played);
    // Whole thousands, cut and not rounded: 999 stays "999", 1000 and 1999 both give "1k".
    return QStringLiteral("%1k").arg(m_played / 1000);
}

bool Preset::isActive() const
{
    return m_state == 1 || m_state == 3 || m_state == 4 || m_state == 6;
}

QString Preset::toolTip(bool html) const
{
    if (html) {
        QString text;
        // The country's flag first, when the countries table knows it.
        if (!m_country.isEmpty()) {
            if (const NS_COUNTRIES::CountryApp *country =
                    AppSettings::instance().GetCountriesFile().findCountry(m_country)) {
                // An icon may hand out a smaller picture than it was asked for, so the result is
                // stretched to exactly 24 by 20, whatever its own proportions.
                if (!country->flagIcon().isNull())
                    text += QT_EXT::imageToHtml(country->flagIcon().pixmap(QSize(24, 20)).scaled(
                        24, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
        }
        // Directory texts are shown as text, never as markup.
        text += QStringLiteral("<br><b>%1</b>").arg(m_stationName.toHtmlEscaped());
        // Both values go in with one arg call. Chained calls would search the inserted text as
        // well, and a "%2" in a name would be taken for a place to fill.
        text += QStringLiteral("<br><b>%1</b>: %2<br>").arg(tr("Country"), m_country.toHtmlEscaped());
        text += QStringLiteral("<b>%1</b>: %2<br>").arg(tr("Genre"), m_genre.toHtmlEscaped());
        text += QStringLiteral("<b>%1</b>: %2").arg(tr("Played")).arg(m_played);
        if (!m_comment.isEmpty())
            text += QStringLiteral("<br><b>%1</b>: %2").arg(tr("Comment"), m_comment.toHtmlEscaped());
        return text;
    }
    // The plain form is joined without escaping, so it must be shown as plain text. The comment
    // comes last, without a line break after it.
    QString text = m_stationName + QLatin1Char('\n') + m_country + QLatin1Char('\n') + m_genre + QLatin1Char('\n');
    text += QStringLiteral("%1 %2 %3").arg(tr("Played")).arg(m_played).arg(tr("times")) + QLatin1Char('\n');
    return text + m_comment;
}

void Preset::playedColors(QColor &fill, QColor &text) const
{
    text = QColor(QStringLiteral("white"));
    // The higher limit has to be tested first, because 5000 also passes the second test: 5000
    // gives firebrick, 4999 and 1000 deepskyblue, 999 lightgray.
    if (m_played >= 5000)
        fill = QColor(QStringLiteral("firebrick"));
    else if (m_played >= 1000)
        fill = QColor(QStringLiteral("deepskyblue"));
    else
        fill = QColor(QStringLiteral("lightgray"));
}

void Preset::bitrateColors(QColor &fill, QColor &text) const
{
    text = QColor(QStringLiteral("white"));
    const int bitrate = bitrateValue();
    // 64 still belongs to the lowest group and 128 to the highest, with 65 to 127 between them. A
    // bitrate that is missing or is no plain number reads as 0 and lands in the lowest group.
    if (bitrate <= 64)
        fill = QColor(QStringLiteral("Brown"));
    else if (bitrate < 128)
        fill = QColor(QStringLiteral("DarkGoldenRod"));
    else
        fill = QColor(QStringLiteral("ForestGreen"));
}

void Preset::streamTypeColors(QColor &fill, QColor &text) const
{
    text = QColor(QStringLiteral("white"));
    // A type without a case here leaves the fill colour as the caller passed it, so the caller
    // should set one beforehand. That includes the 0 that streamType gives for a record without
    // streams.
    switch (streamType()) {
    case 1: fill = QColor(QStringLiteral("ForestGreen")); break;
    case 2: fill = QColor(QStringLiteral("Brown")); break;
    case 3: fill = QColor(QStringLiteral("DodgerBlue")); break;
    case 4: fill = QColor(QStringLiteral("DarkKhaki")); break;
    default: break;
    }
}


// ---- logo ---------------------------------------------------------------------------

void Preset::setLogo(const QString &location)
{
    m_logo = location;
    m_logo.remove(QStringLiteral("file:///"));
}

QString Preset::logoPath(bool check) const
{
    QString path = m_logo;
    // The scheme is removed here too, because setFromStation, setFromStationItem and readXml store
    // the logo without going through setLogo.
    path.remove(QStringLiteral("file:///"));
    if (check && !QFileInfo::exists(path)) {
        AppSettings &settings = AppSettings::instance();
        const QString jpg = settings.FindLogoFile(m_stationId + QStringLiteral(".jpg"));
        if (QFileInfo::exists(jpg))
            return jpg;
        // This path is returned without a look at the disk, so a caller must expect that no file
        // stands there.
        return settings.GetLogoFilePath(m_stationId + QStringLiteral(".png"));
    }
    return path;
}

// The order decides. A station of one of the three known sources gets that source's fixed picture,
// even when it has a logo of its own. Next comes a compiled-in logo, returned as it is, and after
// that the logo files on disk.
QString Preset::iconPath() const
{
    if (isLive365())
        return resource("live365.ico");
    if (isLastFM())
        return resource("lastfm_logo.jpg");
    if (isShoutcast())
        return resource("shoutcast.gif");
    if (m_logo.contains(QLatin1String(kResourceFolder)))
        return m_logo;
    QString path = logoPath(false);
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = logoPath(true);
    if (path.isEmpty())
        path = resource("RadioStation.png");
    return path;
}

QPixmap Preset::logoPixmap() const
{
    return m_logoPixmap ? *m_logoPixmap : QPixmap();
}

bool Preset::hasLogoPixmap() const
{
    return m_logoPixmap && !m_logoPixmap->isNull();
}

void Preset::setLogoPixmap(const QPixmap &pixmap)
{
    // A new picture object replaces the pointer and the old one is not changed. Copies of this
    // record share the old picture and go on showing it.
    m_logoPixmap = std::make_shared<const QPixmap>(pixmap);
}

// Works in two stages. A logo that is a file on disk is read once and ends the matter. Otherwise
// the address it can be fetched from is noted, and a picture already at hand is looked for by the
// station id. Needs the id, the logo and the streams to be set before the call.
void Preset::loadLogo()
{
    if (m_stationId.isEmpty())
        return;
    if (!m_logo.isEmpty() && QFileInfo::exists(m_logo)) {
        // A file that gave no picture leaves hasLogoPixmap false, so it is tried again on the next
        // call.
        if (!hasLogoPixmap()) {
            QPixmap picture;
            QT_EXT::loadOutsidePixmapFile(picture, m_logo);
            setLogoPixmap(picture);
        }
        return;
    }
    const bool lastFm = isLastFMUrl(currentUrl());
    // Where the logo can be fetched from later.
    if (m_logo.isEmpty())
        m_logo = DatabaseEnvironment::stationLogoUrl(m_stationId);
    // The compiled-in picture is its own path; a station's file is in the
    // logos folder, or among the downloaded logos.
    if (lastFm) {
        // The static's initialiser runs once, at the first last.fm station, and the comma gives it
        // a value to hold. It must come before the exists test below, which looks for the picture
        // inside these resources.
        static const bool registered = (initPictureResources(), true);
        Q_UNUSED(registered);
    }
    const QString path = lastFm ? resource("lastfm.png")
                                : AppSettings::instance().FindLogoFile(m_stationId + QStringLiteral(".jpg"));
    // A picture the record holds already is kept, and one that cannot be read is not stored.
    if (!hasLogoPixmap() && QFileInfo::exists(path)) {
        const QPixmap picture(path);
        if (!picture.isNull())
            setLogoPixmap(picture);
    }
}

// ---- dates ----------------------------------------------------------------------------

QString Preset::dateAddedText(bool full) const
{
    return dateText(m_dateAdded.value(), full);
}

QString Preset::lastPlayedText(bool full) const
{
    return dateText(m_lastPlayed.value(), full);
}

void Preset::setDateAddedText(const QString &text)
{
    m_dateAdded.setText(text);
}

void Preset::setLastPlayedText(const QString &text)
{
    m_lastPlayed.setText(text);
}

const QDateTime &Preset::StoredDate::value() const
{
    // The text is parsed at the first read and then dropped, so later reads return the finished
    // date. A text that cannot be parsed is dropped as well and leaves an invalid date. Since this
    // const method writes both members, even plain reads of one record have to stay on one thread.
    if (!m_text.isEmpty()) {
        m_when = fullDate(m_text);
        m_text = QString();
    }
    return m_when;
}

QString Preset::xmlDateText(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    return QLocale::c().toString(when, QLatin1String(kXmlDateFormat));
}

QDateTime Preset::xmlDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Must match what xmlDateText writes for an invalid date: an empty text, which reads back as
    // no date.
    if (trimmed.isEmpty())
        return QDateTime();
    // The forms are tried from the most definite to the least, each one after the last has failed.
    // The form this program writes is first and so costs one attempt.
    QDateTime when = QLocale::c().toDateTime(trimmed, QLatin1String(kXmlDateFormat));
    if (!when.isValid())
        when = QDateTime::fromString(trimmed, Qt::TextDate);
    if (!when.isValid())
        when = QDateTime::fromString(trimmed, Qt::ISODate);
    // Lists written under another language carry its day and month names.
    if (!when.isValid())
        when = QLocale::system().toDateTime(trimmed, QLatin1String(kXmlDateFormat));
    // The system's own short and long forms come late because they depend on the user's settings:
    // "03/04" is a day in March on one system and in April on another.
    if (!when.isValid())
        when = QLocale::system().toDateTime(trimmed, QLocale::ShortFormat);
    if (!when.isValid())
        when = QLocale::system().toDateTime(trimmed, QLocale::LongFormat);
    // Only four-digit years survive the written form.
    if (when.isValid() && (when.date().year() < 1 || when.date().year() > 9999))
        return QDateTime();
    return when;
}

// ---- options ----------------------------------------------------------------------

QString Preset::optionsToText() const
{
    // Every key written here needs its counterpart in setOption, which passes over keys it does
    // not know. The volume and the boost are stored as numbers, the rest as texts.
    QVariantMap options;
    options.insert(QStringLiteral("comment"), presetJsonText(m_comment));
    options.insert(QStringLiteral("toolbar"), presetJsonText(m_toolbar));
    options.insert(QStringLiteral("volume"), m_volume);
    options.insert(QStringLiteral("equalizer"), presetJsonText(m_equalizer));
    options.insert(QStringLiteral("dynamic_boost"), m_dynamicBoost ? 1 : 0);
    options.insert(QStringLiteral("folder"), presetJsonText(m_folder));
    options.insert(QStringLiteral("user_tags"), presetJsonText(m_userTags));
    options.insert(QStringLiteral("recording_format"), presetJsonText(m_recordingFormat));
    options.insert(QStringLiteral("recording_folder"), presetJsonText(m_recordingFolder));
    options.insert(QStringLiteral("recording_date_format"), presetJsonText(m_recordingDateFormat));
    options.insert(QStringLiteral("radiotime_id"), presetJsonText(m_radiotimeId));
    return QT_EXT::toJson(options);
}

void Preset::optionsFromText(const QString &text)
{
    // What optionsToText writes is read member by member, without a map: a
    // favourites list reads one such text for every station it loads.
    QVector<QPair<QStringRef, QString>> members;
    // Room for the eleven members optionsToText writes, so that the vector does not grow while
    // they are read.
    members.reserve(12);
    if (QT_EXT::readFlatJsonObject(text, &members) && !members.isEmpty()) {
        for (const QPair<QStringRef, QString> &member : qAsConst(members))
            setOption(member.first, member.second);
        return;
    }
    // The general parser takes over for text the quick reader did not accept or found no members
    // in. Both ways end in setOption, and options the text does not name keep their present
    // values.
    const QVariant parsed = QT_EXT::parseJson(text);
    const QVariantMap options = parsed.type() == QVariant::Map ? parsed.toMap() : QVariantMap();
    // Text that gives no options is taken as a whole for the station's comment, so a plain remark
    // stored in place of the options is kept.
    if (options.isEmpty()) {
        m_comment = text;
        return;
    }
    // The reference points at the key inside the map and owns nothing, so the map must stay alive
    // and unchanged during the loop.
    for (auto it = options.constBegin(); it != options.constEnd(); ++it)
        setOption(QStringRef(&it.key()), it.value().toString());
}

void Preset::setOption(const QStringRef &key, const QString &value)
{
    if (key == QLatin1String("volume")) {
        m_volume = decimal(value);
        return;
    }
    if (key == QLatin1String("dynamic_boost")) {
        // Any whole number but 0 switches the boost on; a word reads as 0 and switches it off.
        m_dynamicBoost = decimal(value) != 0;
        return;
    }
    // The two arrays run in step: the value for textKeys[i] goes to texts[i]. A new option has to
    // stand at the same place in both, and the loop takes its length from the keys. The pointers
    // are set up on each call since they lead to this object's own fields.
    QString *const texts[] = {&m_comment, &m_toolbar, &m_equalizer, &m_folder, &m_userTags, &m_recordingFormat,
                              &m_recordingFolder, &m_recordingDateFormat, &m_radiotimeId};
    static const char *const textKeys[] = {"comment", "toolbar", "equalizer", "folder", "user_tags",
                                           "recording_format", "recording_folder", "recording_date_format",
                                           "radiotime_id"};
    for (size_t i = 0; i < sizeof(textKeys) / sizeof(textKeys[0]); ++i) {
        if (key == QLatin1String(textKeys[i])) {
            *texts[i] = value;
            return;
        }
    }
}

// ---- sources ------------------------------------------------------------------------

bool Preset::isLastFM() const
{
    const QString url = currentUrl();
    return !url.isEmpty() && url.contains(QLatin1String(kLastFmScheme));
}

bool Preset::isLive365() const
{
    return isLive365Url(currentUrl());
}

bool Preset::isShoutcast() const
{
    const QString url = currentUrl();
    return !url.isEmpty() && url.contains(QLatin1String(kShoutcastPrefix));
}

bool Preset::isLastFMUrl(const QString &url)
{
    // Wider than isLastFM, which looks for the scheme alone: an ordinary web address on the
    // last.fm domain passes here and not there.
    return url.contains(QLatin1String(kLastFmScheme)) || url.contains(QLatin1String(kLastFmDomain));
}

bool Preset::isLive365Url(const QString &url)
{
    if (url.isEmpty())
        return false;
    if (url.contains(QLatin1String(kLive365Domain)))
        return true;
    // The directory the settings name (Live365Url): its host with the path
    // it has, so that a directory on a shared host claims only its own
    // addresses.
    const QUrl base(BASS::WebServiceConfig::global().live365Url);
    // Without a host the prefix could come out empty, and the test at the end would then accept
    // any address with a slash in it.
    if (base.host().isEmpty())
        return false;
    QString prefix = base.host();
    // The port is -1 when the address names none, so it joins the prefix just when it was written
    // out.
    if (base.port() > 0)
        prefix += QLatin1Char(':') + QString::number(base.port());
    prefix += base.path();
    // The slashes at the end are taken off so that the test can demand exactly one. The prefix
    // then matches as a whole path step: a base path of "/live" takes in "/live/1" and an address
    // that ends in "/live", but not "/live2/1".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    return url.contains(prefix + QLatin1Char('/')) || url.endsWith(prefix);
}

bool Preset::isShoutcastUrl(const QString &url)
{
    return url.contains(QLatin1String(kShoutcastPrefix));
}

bool Preset::isDirectoryStation() const
{
    return m_external || isLastFM() || isLive365() || isShoutcast();
}

bool Preset::isBrowserOnly() const
{
    return streamType() == BASS::StreamTypeWebsite;
}

// ---- streams --------------------------------------------------------------------------

PresetStreamPtr Preset::currentStream() const
{
    // If more than one record is marked, the first in the list wins. The pointer leads to the
    // record in the list, so a change made through it changes this preset. It is null when there
    // are no streams.
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->isCurrent())
            return stream;
    }
    return m_streams.isEmpty() ? PresetStreamPtr() : m_streams.first();
}

PresetStreamPtr Preset::currentOrNewStream()
{
    // An empty list gets a stream first, so the result is not null and the setters below can use
    // it without a test.
    if (m_streams.isEmpty())
        addEmptyStream();
    return currentStream();
}

PresetStreamPtr Preset::addEmptyStream()
{
    // Throws away the streams there were: the new one is the whole list afterwards and is marked
    // current. setFromStation relies on this to start afresh.
    m_streams.clear();
    PresetStreamPtr stream(new PresetStream);
    stream->setCurrent(true);
    m_streams.append(stream);
    return stream;
}

void Preset::setCurrentStream(const QString &streamId)
{
    // An unknown id leaves the marks as they were, so a current stream is not lost to a wrong id.
    const PresetStreamPtr chosen = findStream(streamId);
    if (!chosen)
        return;
    // The pointers are compared, not the ids, so one record gets the mark and the others lose
    // theirs, even if two should carry the same id.
    for (const PresetStreamPtr &stream : m_streams)
        stream->setCurrent(stream == chosen);
}

namespace {
// currentStream without a copy of the pointer.
const PresetStream *currentRecord(const QList<PresetStreamPtr> &streams)
{
    // The plain pointer is good just as long as the list holds the record, so it must not be kept.
    for (const PresetStreamPtr &stream : streams) {
        if (stream->isCurrent())
            return stream.data();
    }
    return streams.isEmpty() ? nullptr : streams.first().data();
}
} // namespace

void Preset::followCurrentStream(const Preset &other)
{
    // A list takes this in for every favourite among thousands of stations:
    // the records are compared in place, without copies of their pointers
    // or ids.
    const PresetStream *own = currentRecord(m_streams);
    const PresetStream *chosen = currentRecord(other.m_streams);
    // Nothing to do when either side has no streams or both already stand on the same one.
    if (!own || !chosen || own->hasSameId(*chosen))
        return;
    const PresetStream *target = nullptr;
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->hasSameId(*chosen)) {
            target = stream.data();
            break;
        }
    }
    // A stream this record does not have is not added; its own choice then stays.
    if (!target)
        return;
    for (const PresetStreamPtr &stream : m_streams)
        stream->setCurrent(stream.data() == target);
}

PresetStreamPtr Preset::findStream(const QString &streamId) const
{
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->streamId() == streamId)
            return stream;
    }
    return PresetStreamPtr();
}

PresetStreamPtr Preset::findStreamByUrl(const QString &url) const
{
    if (url.isEmpty())
        return PresetStreamPtr();
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->url() == url)
            return stream;
    }
    return PresetStreamPtr();
}

bool Preset::containsStreamId(const QString &streamId) const
{
    // findStream would match an empty id with a record that has none, so an empty id counts as not
    // contained.
    return !streamId.isEmpty() && !findStream(streamId).isNull();
}

bool Preset::containsUrl(const QString &url) const
{
    return !findStreamByUrl(url).isNull();
}

bool Preset::containsStream(const PresetStream &stream) const
{
    // When the stream has an id, the id alone decides: two streams with the same address and
    // different ids can both be in the list. The address is compared just for a stream without an
    // id.
    if (!stream.streamId().isEmpty())
        return containsStreamId(stream.streamId());
    return containsUrl(stream.url());
}

PresetStreamPtr Preset::addStream(PresetStream stream, bool makeCurrent)
{
    // The parameter is a copy, so the caller's stream stays as it was. The id comes before the
    // check, which goes by it, and before setCurrentStream, which finds the record by it. A null
    // result means the stream was there already.
    stream.ensureId();
    if (containsStream(stream))
        return PresetStreamPtr();
    PresetStreamPtr copy(new PresetStream(stream));
    m_streams.append(copy);
    if (makeCurrent)
        setCurrentStream(copy->streamId());
    return copy;
}

PresetStreamPtr Preset::addStreamRecord(const PresetStreamPtr &stream, bool makeCurrent)
{
    // Here the list takes the caller's own object, not a copy. A refused record is returned all
    // the same, so the result does not show whether it was added, and makeCurrent has no effect on
    // it. Unlike addStream, no id is made, and makeCurrent needs one.
    if (!stream || containsStream(*stream))
        return stream;
    m_streams.append(stream);
    if (makeCurrent)
        setCurrentStream(stream->streamId());
    return stream;
}

void Preset::removeStream(const QString &streamId)
{
    for (int i = 0; i < m_streams.size(); ++i) {
        if (m_streams.at(i)->streamId() == streamId) {
            // If this was the current stream, no mark is set anew and currentStream falls back to
            // the first one left.
            m_streams.removeAt(i);
            return;
        }
    }
}

void Preset::clearStreams(bool all)
{
    if (all) {
        m_streams.clear();
        return;
    }
    // remove_if moves the user's own streams to the front in their order, and erase cuts off the
    // rest. The current stream may be among those that go.
    m_streams.erase(std::remove_if(m_streams.begin(), m_streams.end(),
                                   [](const PresetStreamPtr &stream) { return !stream->isUserDefined(); }),
                    m_streams.end());
}

void Preset::updateStream(const PresetStream &stream, bool makeCurrent)
{
    // Changes a stored record in place, so whoever shares it sees the new values. A stream whose
    // id is not in the list is passed over, not added.
    const PresetStreamPtr stored = findStream(stream.streamId());
    if (!stored)
        return;
    *stored = stream;
    if (makeCurrent)
        setCurrentStream(stream.streamId());
}

void Preset::updateStream(const PresetStreamPtr &stream, bool makeCurrent)
{
    if (stream)
        updateStream(*stream, makeCurrent);
}

void Preset::setStreamUrl(const QString &url)
{
    // This setter and the two after it act on the current stream and create one when the record
    // has none.
    currentOrNewStream()->setUrl(url);
}

void Preset::setStreamListenUrl(const QString &url)
{
    currentOrNewStream()->setListenUrl(url);
}

void Preset::setStreamMetadata(bool on)
{
    currentOrNewStream()->setMetadata(on);
}

QString Preset::currentUrl() const
{
    // A record without streams gives an empty address, for which the source tests above all answer
    // no.
    const PresetStreamPtr stream = currentStream();
    return stream ? stream->url() : QString();
}

QString Preset::currentListenUrl() const
{
    const PresetStreamPtr stream = currentStream();
    return stream ? stream->listenUrl() : QString();
}

bool Preset::hasMetadata() const
{
    const PresetStreamPtr stream = currentStream();
    return stream && stream->hasMetadata();
}

bool Preset::useLastUrl() const
{
    const PresetStreamPtr stream = currentStream();
    return stream && stream->useLastUrl();
}

QString Preset::streamTypeName() const
{
    const PresetStreamPtr stream = currentStream();
    return stream ? stream->streamTypeName() : QString();
}

int Preset::streamType() const
{
    const PresetStreamPtr stream = currentStream();
    // The record keeps the type as a name, so the number is worked out anew on each call.
    return stream ? BASS::Station::streamTypeFromName(stream->streamTypeName()) : 0;
}

QString Preset::bitrateText() const
{
    const PresetStreamPtr stream = currentStream();
    return stream ? stream->bitrate() : QString();
}

int Preset::bitrateValue() const
{
    return decimal(bitrateText());
}

QString Preset::bitratesText() const
{
    QString text;
    // The bitrates stand in list order; the current stream is not moved to the front as it is in
    // streamTypesText.
    for (const PresetStreamPtr &stream : m_streams) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += stream->bitrate();
    }
    return text;
}

QString Preset::streamTypesText() const
{
    QStringList types;
    for (const PresetStreamPtr &stream : m_streams) {
        if (stream->isCurrent())
            types << stream->streamTypeName();
    }
    // The second pass adds the types not named yet, looking for each in the text joined so far.
    // Streams of MP3, AAC (current) and MP3 give "AAC,MP3". An empty name is found in any text and
    // so adds nothing here.
    for (const PresetStreamPtr &stream : m_streams) {
        const QString name = stream->streamTypeName();
        if (!stream->isCurrent() && !types.join(QLatin1Char(',')).contains(name))
            types << name;
    }
    return types.join(QLatin1Char(','));
}

bool Preset::isEmpty(bool requireName) const
{
    // A record without a usable current stream counts as empty even if it has a name; the name
    // matters just when the caller asks for it.
    const PresetStreamPtr stream = currentStream();
    if (!stream || stream->isEmpty())
        return true;
    return requireName && m_stationName.isEmpty();
}

void Preset::ensureIds()
{
    const PresetStreamPtr stream = currentStream();
    if (!stream)
        return;
    stream->ensureId();
    // A station that has an id keeps it. Without an address there is nothing to make one from, and
    // the id stays empty.
    if (m_stationId.isEmpty() && !stream->url().isEmpty())
        m_stationId = makeIdFromUrl(stream->url());
}

// ---- conversions ------------------------------------------------------------------

Preset &Preset::setFromStation(const BASS::Station &station)
{
    // The engine's current stream goes in first, into a list emptied for it. The play count, the
    // volume and the last played time are not taken from the station and stay as they were.
    addEmptyStream()->setFromStationStream(station.currentStream(), true);
    m_stationId = station.stationID();
    m_stationName = station.name(false);
    const QString currentUrl = station.currentStream().url();
    for (const BASS::StationStream *engineStream : station.streams()) {
        // The current stream is in the list already, so any stream with its address is left out
        // here.
        if (!engineStream || engineStream->url() == currentUrl)
            continue;
        PresetStreamPtr stream(new PresetStream);
        stream->setFromStationStream(*engineStream, false);
        addStreamRecord(stream, false);
    }
    m_logo = station.logoUrl();
    m_genre = station.genre();
    m_tags = station.tags();
    m_website = station.website();
    m_country = station.country();
    m_city = station.city();
    m_countryState = station.countryState();
    m_comment = station.comment();
    m_network = station.network();
    m_silent = station.isSilent();
    m_favorite = station.isFavorite();
    m_external = station.isExternal();
    m_state = station.flags();
    m_dateAdded = station.dateAdded();
    m_customTag = station.customTag();
    m_recordingFormat = station.recordingFormat();
    m_recordingDateFormat = station.recordingDateFormat();
    m_recordingFolder = station.recordingFolder();
    // Has to come after the fields above: it looks up the files by station id, tests the logo just
    // set and reads the current stream's address.
    loadLogo();
    return *this;
}

Preset &Preset::setFromStationItem(const TreeStationItem &item)
{
    m_stationId = item.stationId();
    m_stationName = item.name();
    m_genre = item.genre();
    m_tags = item.tags();
    m_logo = item.logo();
    m_website = item.website();
    m_country = item.country();
    m_countryState = item.countryState();
    m_comment = item.comment();
    m_favorite = item.isFavorite();
    m_external = item.isExternal();
    m_customTag = item.customTag();
    // The old streams must go before the new one is added, or addStream could find it among them
    // and refuse it.
    m_streams.clear();
    PresetStream stream;
    stream.setUrl(item.streamUrl());
    // The item has a single address, which serves as both the stream's address and the one to
    // listen to.
    stream.setListenUrl(item.streamUrl());
    stream.setBitrateText(item.bitrateText());
    stream.setMetadata(item.hasMetadata());
    stream.setUseLastUrl(item.usesLastUrl());
    stream.setStreamTypeName(BASS::Station::streamTypeName(item.streamType(), QString()));
    // The stream is not marked current, but as the sole one in the list currentStream returns it
    // anyway.
    addStream(stream, false);
    return *this;
}

// ---- XML form ---------------------------------------------------------------------

void Preset::writeXml(QXmlStreamWriter &writer)
{
    // The attribute names must stay the ones readXml compares with. The streams are written inside
    // the element, and a date that is not set becomes an empty attribute.
    writer.writeStartElement(QStringLiteral("Preset"));
    writer.writeAttribute(QStringLiteral("station_id"), m_stationId);
    writer.writeAttribute(QStringLiteral("station_name"), m_stationName);
    writer.writeAttribute(QStringLiteral("logoUrl"), m_logo);
    writer.writeAttribute(QStringLiteral("website"), m_website);
    writer.writeAttribute(QStringLiteral("country"), m_country);
    writer.writeAttribute(QStringLiteral("country_state"), m_countryState);
    writer.writeAttribute(QStringLiteral("genre"), m_genre);
    writer.writeAttribute(QStringLiteral("comment"), m_comment);
    writer.writeAttribute(QStringLiteral("lastPlayed"), xmlDateText(m_lastPlayed.value()));
    writer.writeAttribute(QStringLiteral("dateAdded"), xmlDateText(m_dateAdded.value()));
    writer.writeAttribute(QStringLiteral("played"), QString::number(m_played));
    writer.writeAttribute(QStringLiteral("toolbar"), m_toolbar);
    writer.writeAttribute(QStringLiteral("external"), yesNo(m_external));
    writer.writeAttribute(QStringLiteral("favorite"), yesNo(m_favorite));
    writer.writeAttribute(QStringLiteral("shortcut"), QString::number(m_shortcut));
    for (const PresetStreamPtr &stream : m_streams)
        stream->writeXml(writer);
    writer.writeEndElement();
}

void Preset::readXml(QXmlStreamReader &reader)
{
    // Handles one start element a call, and the caller moves the reader on. A "Preset" element
    // fills the fields, and each "Stream" element that follows adds a stream to the same record,
    // so the caller has to keep using one object for both.
    if (!reader.isStartElement())
        return;
    // The name points into the reader's own text, which may change when the reader moves on. It is
    // therefore not used again after the stream has been read.
    const QStringRef element = reader.name();
    if (element == QLatin1String("Stream")) {
        PresetStream stream;
        stream.readXml(reader);
        addStream(stream, false);
        return;
    }
    if (element != QLatin1String("Preset"))
        return;
    const QXmlStreamAttributes attributes = reader.attributes();
    // Attributes may come in any order, and unknown ones are passed over. A field whose attribute
    // is missing keeps the value it had, so a fresh record should be passed in.
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef name = attribute.name();
        const QString value = attribute.value().toString();
        // The two flags are on for exactly "yes", the word yesNo writes, and off for anything
        // else. A count that cannot be read becomes 0.
        if (name == QLatin1String("station_id"))
            m_stationId = value;
        else if (name == QLatin1String("station_name"))
            m_stationName = value;
        else if (name == QLatin1String("logoUrl"))
            m_logo = value;
        else if (name == QLatin1String("website"))
            m_website = value;
        else if (name == QLatin1String("country"))
            m_country = value;
        else if (name == QLatin1String("country_state"))
            m_countryState = value;
        else if (name == QLatin1String("genre"))
            m_genre = value;
        else if (name == QLatin1String("comment"))
            m_comment = value;
        else if (name == QLatin1String("lastPlayed"))
            m_lastPlayed = xmlDate(value);
        else if (name == QLatin1String("dateAdded"))
            m_dateAdded = xmlDate(value);
        else if (name == QLatin1String("played"))
            m_played = decimal(value);
        else if (name == QLatin1String("toolbar"))
            m_toolbar = value;
        else if (name == QLatin1String("external"))
            m_external = value == QLatin1String("yes");
        else if (name == QLatin1String("favorite"))
            m_favorite = value == QLatin1String("yes");
        else if (name == QLatin1String("shortcut"))
            m_shortcut = decimal(value);
    }
}
