#include "streams/httplogo.h"

#include "streams/appstream.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "station.h"
#include "outsidepictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace {

// An address the HTTP client fetches (as against a local file).
bool isWebAddress(const QString &text)
{
    return text.contains(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

HttpLogo::HttpLogo(QObject *parent)
    : QObject(parent)
    , m_defaultLogo(QStringLiteral(":/Vantrelo/Resources/RadioStation.png"))
{
    // Pictures stay bytes: they are written to the logo cache as received.
    m_http.setRawOnly(true);
    // No logo is megabytes, and none takes half a minute.
    m_http.setReplyBounds(QT_EXT::ReplyBounds::logos());
    connect(&m_http, &QT_EXT::QHttpExt::sig_Finished, this, &HttpLogo::slot_Ready);
}

HttpLogo::~HttpLogo()
{
    // Replies of requests still running must not reach a half-destroyed
    // object.
    m_requests.clear();
    disconnect(&m_http, nullptr, this, nullptr);
}

void HttpLogo::reset()
{
    m_logo = QPixmap();
    m_requests.clear();
    m_stream = nullptr;
    m_targetFile.clear();
}

bool HttpLogo::getLogo(AppStream *stream, const QString &logoUrl)
{
    if (!stream || stream == m_stream)
        return false;
    const QString id = stream->GetStation().stationID();

    m_starting = Starting{m_key, nullptr, stream, true};
    m_stream = stream;
    if (logoUrl.isEmpty() && id.isEmpty()) {
        emitLogoFound(m_defaultLogo);
        return false;
    }
    m_url.clear();

    if (logoUrl.isEmpty())
        return stationIdRoute(id);
    if (!isWebAddress(logoUrl)) {
        if (QFile::exists(logoUrl))
            return loadUrl(logoUrl);
        return stationIdRoute(id);
    }
    return loadUrl(logoUrl);
}

bool HttpLogo::stationIdRoute(const QString &stationId)
{
    // Without an id there is no logo folder entry to look for.
    if (stationId.isEmpty()) {
        emitLogoFound(m_defaultLogo);
        return false;
    }
    const QString address = stationLogoAddress(stationId);
    const QString file = keptLogoFile(address);
    QPixmap picture;
    if (!file.isEmpty() && loadPicture(picture, file)) {
        m_logo = picture;
        emitLogoFound(m_logo);
        return false;
    }
    // Without the web server's address there is nowhere to ask.
    if (address.isEmpty()) {
        emitLogoFound(m_defaultLogo);
        return false;
    }
    loadUrl(address);
    return true;
}

bool HttpLogo::getLogoForPreset(QObject *target, const Preset &preset)
{
    m_key = preset.stationId();
    m_target = target;
    m_starting = Starting{m_key, target, nullptr, false};
    return loadUrl(preset.logoPath(false));
}

bool HttpLogo::getLogoToFile(AppStream *stream, const QString &logoUrl, const QString &file)
{
    m_targetFile = file;
    const bool loaded = getLogo(stream, logoUrl);
    // Only the download this look-up starts goes to that file.
    m_targetFile.clear();
    return loaded;
}

bool HttpLogo::loadUrlFor(QObject *target, const QString &url)
{
    m_target = target;
    m_starting = Starting{m_key, target, nullptr, false};
    return loadUrl(url);
}

bool HttpLogo::loadUrl(const QString &url)
{
    m_url = QUrl(url);
    Request request;
    request.key = m_starting.key;
    request.target = m_starting.target;
    request.stream = m_starting.stream;
    request.forStream = m_starting.forStream;
    request.url = url;
    // A download is written to the logo cache (or the file asked for); a
    // picture already kept in the logos folder is shown from there.
    const bool toTarget = !m_targetFile.isEmpty();
    request.file = toTarget ? m_targetFile : logoFileForUrl(url);
    m_targetFile.clear();

    QPixmap picture;
    // A local picture (a file or a compiled-in one) is shown from where it is.
    if (!url.isEmpty() && !isWebAddress(url) && QFile::exists(url) && loadPicture(picture, url)) {
        m_logo = picture;
        reportFor(request, m_logo);
        return true;
    }
    const QString kept = toTarget ? request.file : keptLogoFile(url);
    if (!kept.isEmpty() && loadPicture(picture, kept)) {
        m_logo = picture;
        reportFor(request, m_logo);
        return true;
    }
    const int id = m_http.get(url, false);
    if (id == 0) {
        // The client refused the address: nothing will come, so the look-up
        // ends here with the built-in picture.
        reportFor(request, m_defaultLogo);
        return true;
    }
    m_requests.insert(id, request);
    return true;
}

void HttpLogo::emitLogoFound(const QPixmap &picture)
{
    Request request;
    request.key = m_starting.key;
    request.target = m_starting.target;
    request.stream = m_starting.stream;
    request.forStream = m_starting.forStream;
    reportFor(request, picture);
}

void HttpLogo::reportFor(const Request &request, const QPixmap &picture)
{
    AppStream *stream = nullptr;
    if (request.forStream) {
        // The stream went away while its logo was on its way.
        if (!request.stream)
            return;
        stream = request.stream;
        if (m_stream == stream)
            m_stream = nullptr;
    } else {
        m_target = request.target;
    }
    emit signal_logoFound(this, request.key, stream, picture);
}

void HttpLogo::slot_Ready(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    const auto found = m_requests.find(info->id);
    // A look-up that was reset meanwhile.
    if (found == m_requests.end())
        return;
    const Request request = found.value();
    m_requests.erase(found);

    QPixmap picture;
    const bool received = !info->error && info->errorText.isEmpty() && !info->data.isEmpty();
    // Only a body that is a picture is kept: anything else would stand in the
    // logo cache as the station's logo.
    if (received && QT_EXT::loadOutsidePixmap(picture, info->data)) {
        if (!request.file.isEmpty()) {
            QDir().mkpath(QFileInfo(request.file).absolutePath());
            QFile file(request.file);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(info->data);
        }
        m_logo = picture;
        reportFor(request, m_logo);
        return;
    }
    reportFor(request, m_defaultLogo);
}

bool HttpLogo::loadPicture(QPixmap &picture, const QString &file)
{
    // A kept file was a picture when it was kept, but the logos folder is
    // the user's too: read with the same bounds as a download.
    return QT_EXT::loadOutsidePixmapFile(picture, file);
}

QString HttpLogo::localLogoFile(const QString &location)
{
    if (location.isEmpty())
        return QString();
    if (location.contains(QLatin1String(":/Vantrelo/Resources/")))
        return location;
    return keptLogoFile(location);
}

QString HttpLogo::logoFileForUrl(const QString &url)
{
    const QString name = logoFileName(url);
    return name.isEmpty() ? QString() : AppSettings::instance().GetLogoCacheFilePath(name);
}

QString HttpLogo::keptLogoFile(const QString &url)
{
    const QString name = logoFileName(url);
    return name.isEmpty() ? QString() : AppSettings::instance().FindLogoFile(name);
}

QString HttpLogo::logoFileName(const QString &url)
{
    // The last part of the path as it travels (so an encoded "/" inside a
    // station id stays inside the name), then read as text and made a safe
    // file name: nothing steps out of the logo folders.
    const QUrl address(url);
    const QString path = address.path(QUrl::FullyEncoded);
    QString name = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    validFileName(name);
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // Station logos of the web server keep the station id's own name, which
    // is how the station records find them. Any other address gets a mark
    // of the whole address before the name, so that two hosts' "logo.png"
    // are two files.
    const QString server = AppSettings::GetWebServerUrl();
    const QString stationLogos = server.isEmpty() ? QString() : server + QStringLiteral("images/logos/");
    if (stationLogos.isEmpty() || !url.startsWith(stationLogos, Qt::CaseInsensitive)) {
        const QByteArray whole = address.toEncoded();
        const QByteArray mark = QCryptographicHash::hash(whole, QCryptographicHash::Sha1).toHex().left(12);
        name = QString::fromLatin1(mark) + QLatin1Char('_') + name;
    }
    return name;
}

QString HttpLogo::stationLogoAddress(const QString &stationId)
{
    const QString server = AppSettings::GetWebServerUrl();
    if (server.isEmpty())
        return QString();
    return server + QStringLiteral("images/logos/") + QString::fromLatin1(QUrl::toPercentEncoding(stationId))
        + QStringLiteral(".jpg");
}
