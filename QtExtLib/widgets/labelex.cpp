/*
 * Shows a picture from a file, from a cache folder or from the web in a label, and forwards mouse
 * presses and link clicks. A web address is looked up in the cache first and otherwise requested
 * through the label's own HTTP client; the answer arrives later in a slot that shows and stores
 * it. The map of pending requests ties the two halves together: an answer whose id is no longer in
 * it is ignored, so it is cleared before requests are aborted. Apart from that, a label can hold a
 * fixed size fitted to its text.
 */
#include "labelex.h"
#include "logcategories.h"

#include "desktophelpers.h"
#include "stringhash.h"
#include "outsidepictures.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>

namespace QT_EXT {

namespace {

bool isWebSource(const QString &source)
{
    return source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"));
}

// Both limits have to be above 0, otherwise the picture stays as it is. A 400 x 200 picture fitted
// into 100 x 100 becomes 100 x 50; smaller pictures are enlarged in the same way.
QPixmap fitted(const QPixmap &picture, int width, int height)
{
    if (width > 0 && height > 0)
        return picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace

// ---------------------------------------------------------------- private part

LabelExPrivate::LabelExPrivate(LabelEx *owner)
    : QObject(owner), label(owner), maxBytes(LabelEx::defaultMaxImageBytes())
{
}

void LabelExPrivate::slot_Finished(const QHttpExt::httpInfo *info)
{
    if (!info || !pending.contains(info->id))
        return;
    qCDebug(lcWidgets) << "LabelEx::slot_Finished url: " << info->url;
    // The cache name comes from the address that was asked for, not from info->url, so that
    // setImage() finds the file under the same address next time.
    const QString requested = pending.take(info->id);
    const QString file = label->cacheFileFor(requested);

    if (info->error) {
        label->setText(info->errorText);
        emit label->signal_setImageError(info->errorText);
        qCDebug(lcWidgets) << "LabelEx::slot_Finished http error - " << info->errorText;
    } else {
        QPixmap picture;
        if (loadOutsidePixmap(picture, info->data)) {
            label->setPixmap(picture);
            // The decoded picture is written again, as JPEG because of the file's suffix, so the
            // cache does not hold the bytes received. A failed save is only logged; the picture is
            // shown anyway.
            if (!file.isEmpty() && !picture.save(file))
                qCDebug(lcWidgets) << "LabelEx::slot_Finished could not save" << file;
        } else {
            const QString text = LabelEx::tr("Failed to load image");
            label->setText(text);
            emit label->signal_setImageError(text);
            qCDebug(lcWidgets) << "LabelEx::slot_Finished pixmap failed to load";
        }
    }
    // Sent after success and failure alike; on failure the error signal has gone out before.
    emit label->signal_setImageFinished(info->url);
}

void LabelExPrivate::slot_ReadProgress(qint64 received, qint64 total)
{
    // The announced total is checked as well, so a picture that states its size can be refused
    // before that much has arrived.
    if (pending.isEmpty() || (received <= maxBytes && total <= maxBytes))
        return;
    // A picture this large is refused: nothing more is read of it.
    const QString requested = pending.first();
    // Cleared before the abort, so that a finish reported for the aborted request finds no entry
    // and cannot replace the message set below. The address was copied first because the log and
    // the signal still need it.
    pending.clear();
    http.abortAll();
    const QString text = LabelEx::tr("Image too large");
    label->setText(text);
    emit label->signal_setImageError(text);
    qCDebug(lcWidgets) << "LabelEx: refused" << requested << "- more than" << maxBytes << "bytes";
    emit label->signal_setImageFinished(requested);
}

// ---------------------------------------------------------------- LabelEx

LabelEx::LabelEx(QWidget *parent) : QLabel(parent), d(new LabelExPrivate(this))
{
    // With external links on, QLabel would open them itself and not emit linkActivated, and the
    // slot connected below would not run.
    setOpenExternalLinks(false);
    connect(&d->http, &QHttpExt::sig_Finished, d, &LabelExPrivate::slot_Finished);
    connect(&d->http, &QHttpExt::sig_ReadProgress, d, &LabelExPrivate::slot_ReadProgress);
    connect(this, &QLabel::linkActivated, this, &LabelEx::slot_linkActivated);
}

// The private part is a child object, deleted only by the base class destructor, when the LabelEx
// part is already gone. Its client therefore has to be silenced here.
LabelEx::~LabelEx()
{
    // Nothing may arrive for a label that is going away.
    d->pending.clear();
    d->http.disconnect(d);
    d->http.abortAll();
}

// An empty folder turns caching off. The result of creating the folder is not checked; if that
// fails, later saves fail too and are logged.
void LabelEx::setCacheFolder(const QString &folder, bool hashedNames)
{
    d->cacheFolder = folder;
    d->hashedNames = hashedNames;
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

QString LabelEx::cacheFolder() const
{
    return d->cacheFolder;
}

// Only computes the name; the file need not exist. Local paths give an empty string, since they
// are never cached.
QString LabelEx::cacheFileFor(const QString &source) const
{
    if (d->cacheFolder.isEmpty() || !isWebSource(source))
        return QString();
    // The address's last segment would let two hosts share a file (or name
    // ".." or nothing at all): the hash of the whole address is the name.
    return QDir(d->cacheFolder).filePath(QStringLiteral("%1.jpg").arg(hashString(source)));
}

qint64 LabelEx::defaultMaxImageBytes()
{
    return 16 * 1024 * 1024;
}

void LabelEx::setMaxImageBytes(qint64 bytes)
{
    // Zero or a negative number restores the default. The limit is read at each progress report,
    // so a change also applies to a running download.
    d->maxBytes = bytes > 0 ? bytes : defaultMaxImageBytes();
}

qint64 LabelEx::maxImageBytes() const
{
    return d->maxBytes;
}

QHttpExt *LabelEx::httpClient() const
{
    return &d->http;
}

bool LabelEx::isDownloading() const
{
    return !d->pending.isEmpty();
}

// Local files and cache hits are shown before this returns and emit neither the finished nor the
// error signal; those belong to downloads. A local file that cannot be loaded leaves the present
// content and a running download untouched.
void LabelEx::setImage(const QString &source, int width, int height)
{
    if (!isWebSource(source)) {
        QPixmap picture;
        if (loadOutsidePixmapFile(picture, source)) {
            // A picture asked for later wins over a download still running.
            d->pending.clear();
            d->http.abortAll();
            setPixmap(fitted(picture, width, height));
        }
        return;
    }

    d->cacheFile = cacheFileFor(source);
    // A cached file that does not load falls through to a new download, and a successful one
    // writes over it.
    if (!d->cacheFile.isEmpty() && QFileInfo::exists(d->cacheFile)) {
        QPixmap picture;
        if (loadOutsidePixmapFile(picture, d->cacheFile)) {
            d->pending.clear();
            d->http.abortAll();
            setPixmap(fitted(picture, width, height));
            return;
        }
    }

    if (!d->pending.isEmpty()) {
        // Forgotten first, so the answers of the aborted requests are ignored.
        d->pending.clear();
        d->http.abortAll();
    }

    setText(tr("Getting image") + QStringLiteral("..."));
    const int id = d->http.get(source);
    // An id of 0 is taken as a request that did not start, so nothing is entered as pending and
    // isDownloading() stays false.
    if (id == 0) {
        emit signal_setImageError(d->http.errorString());
        return;
    }
    d->pending.insert(id, source);
}

void LabelEx::slot_linkActivated(QString link)
{
    // Rich text may come from outside: only web addresses leave the program.
    openWebAddress(link);
}

void LabelEx::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // buttons() holds all buttons now down, so a press while another one is held emits neither
    // signal. The position is in screen coordinates.
    if (event->buttons() == Qt::LeftButton)
        emit signal_mouseButtonLeft(this, event->globalPos());
    else if (event->buttons() == Qt::RightButton)
        emit signal_mouseButtonRight(this, event->globalPos());
}

void LabelEx::setSteadyText(const QString &text)
{
    m_steady = true;
    // With a fixed size the text's change invalidates no layout.
    if (text != QLabel::text())
        setText(text);
    // Runs even for an unchanged text, because the first call still has to fix the size.
    fitSteadySize();
}

void LabelEx::fitSteadySize()
{
    // When the new text needs the size already fixed, nothing is set and the surrounding layout is
    // not disturbed.
    const QSize needed = sizeHint();
    if (minimumSize() != needed || maximumSize() != needed)
        setFixedSize(needed);
}

void LabelEx::changeEvent(QEvent *event)
{
    // QLabel has to handle the change first, so that sizeHint() measures with the new font or
    // style.
    QLabel::changeEvent(event);
    if (m_steady && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitSteadySize();
}

} // namespace QT_EXT
