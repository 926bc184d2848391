/*
 * Fetches a video's file and keeps a list of what was fetched. A download is prepared by choosing
 * a free path and, if wanted, asking the user; a format with an address goes straight to the HTTP
 * client, while one without first sends its page to the address service, whose XML answer supplies
 * the address. Each running request is recorded by id and kind, which tells the finish handler
 * what to do next and decides whether the panel counts as busy. The request and target path are
 * kept as members because the answer arrives later. Every end is announced by signals so the
 * window can reset itself.
 */
#include "videodownloadpanel.h"

#include "appsettings.h"
#include "commandlink.h"
#include "desktophelpers.h"
#include "environment.h"
#include "formatting.h"
#include "jsonvariant.h"
#include "messageboxes.h"
#include "smalldialogs.h"
#include "stringhelpers.h"
#include "ui_videodownloadpanel.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace {
constexpr int FileRole = Qt::UserRole + 1;
}

VideoDownloadPanel::VideoDownloadPanel(QWidget *parent)
    : QWidget(parent), ui(new Ui::VideoDownloadPanel), m_http(new QT_EXT::QHttpExt)
{
    ui->setupUi(this);
    connect(ui->btDownload, &QAbstractButton::clicked, this, &VideoDownloadPanel::slot_downloadButton);
    connect(ui->lwFiles, &QAbstractItemView::doubleClicked, this, &VideoDownloadPanel::slot_fileDoubleClicked);
    connect(m_http, &QT_EXT::QHttpExt::sig_Finished, this, &VideoDownloadPanel::slot_Finished);
    connect(m_http, &QT_EXT::QHttpExt::sig_Started, this, &VideoDownloadPanel::slot_Started);
    connect(m_http, &QT_EXT::QHttpExt::sig_ReadProgress, this, &VideoDownloadPanel::slot_readProgress);
    ui->lblStatus->clear();
    // There is nothing to stop yet; slot_Started enables the button.
    ui->btDownload->setEnabled(false);
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    ui->progressBar->hide();
}

VideoDownloadPanel::~VideoDownloadPanel()
{
    // The client has no parent, so it is deleted here, and before ui because its signals lead to
    // slots that use ui's widgets.
    delete m_http;
    delete ui;
}

QStringList VideoDownloadPanel::files() const
{
    QStringList out;
    for (const FileEntry &entry : m_files)
        out.append(entry.path);
    return out;
}

QString VideoDownloadPanel::statusText() const
{
    return ui->lblStatus->text();
}

// Returns true only if the file download itself has begun. False covers a refusal, a cancel and
// also an address query still on its way, so isDownloading() is the way to ask whether something
// runs.
bool VideoDownloadPanel::download(const DownloadRequest &request, QProgressBar *outsideBar, bool ask)
{
    m_request = request;
    m_outsideBar = outsideBar;
    return start(ask);
}

QString VideoDownloadPanel::targetPath(const DownloadRequest &request, bool *exists)
{
    QString folder = request.folder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QString name = request.fileBaseName;
    // A video without a title is named from the date and its id. This comes before the name is
    // made safe, since the date text can hold colons.
    if (name.isEmpty())
        name = QT_EXT::clock().toString(Qt::TextDate) + QLatin1Char('_') + request.videoId;
    QT_EXT::makeFileNameSafe(name);
    const QString extension = request.format.extension;
    const QDir dir(folder);
    QString path = dir.filePath(name + extension);
    // Taken before the numbering below, after which the returned path is free and would no longer
    // show that the first name was in use.
    if (exists)
        *exists = QFileInfo::exists(path);
    // A taken name is numbered before its extension until one is free.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(name).arg(n).arg(extension));
    return path;
}

bool VideoDownloadPanel::start(bool ask)
{
    bool exists = false;
    QString path = targetPath(m_request, &exists);
    // The path is already a free one here: with "Clip.mp4" on disk it is "Clip (1).mp4".
    // Continuing therefore saves a second file and does not replace the first.
    if (exists) {
        if (!ask)
            return false;
        if (QT_EXT::msgQuestionYesNo(tr("File already exists. Continue?"), QString(), this) != QT_EXT::MsgYes)
            return false;
    }
    if (ask) {
        InputDlg dialog(this, path);
        // An emptied path counts as a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.text().isEmpty())
            return false;
        path = dialog.text();
    }
    // Kept for slot_getFile, which runs after the service has answered and this call has long
    // returned.
    m_target = path;
    if (!m_request.format.url.isEmpty())
        return fileDownload(m_request.format.url, path);
    emit signal_downloadProgress(tr("Downloading%1").arg(QStringLiteral("...")));
    QMap<QString, QString> fields;
    fields.insert(QStringLiteral("page"), m_request.format.page);
    const QString service = AppSettings::playerSitePage(QStringLiteral("youtubedownloadurl.aspx"));
    // An id of 0 means that no request was started, either because no service address is set or
    // because the client refused; the two reasons are told apart below.
    const int id = service.isEmpty() ? 0 : m_http->post(service, fields, true);
    if (id) {
        // From here isDownloading() is true, though no file is being fetched yet. The kind makes
        // slot_Finished read the answer instead of reporting a finished file.
        m_running.insert(id, AddressQuery);
        return false;
    }
    const QString why = service.isEmpty() ? tr("The player site (PlayerSiteUrl) is not set") : m_http->errorString();
    giveUp(why);
    // The reason is converted so that a message box taking rich text shows any markup characters
    // in it literally.
    QT_EXT::msgInformation(Qt::convertFromPlainText(why), QString(), this);
    return false;
}

void VideoDownloadPanel::giveUp(const QString &why)
{
    // Nothing is on its way any more: the panel and the window look as
    // after any end of a download, and say why.
    ui->btDownload->setEnabled(false);
    ui->progressBar->setValue(0);
    ui->progressBar->hide();
    ui->lblStatus->setText(why);
    emit signal_downloadProgress(why);
    emit signal_downloadFinished(true);
}

bool VideoDownloadPanel::fileDownload(const QString &url, const QString &path)
{
    const int id = m_http->download(url, path, true, false, 0);
    if (!id) {
        giveUp(m_http->errorString());
        return false;
    }
    m_running.insert(id, FileDownload);
    auto *item = new QListWidgetItem(QFileInfo(path).fileName(), ui->lwFiles);
    item->setToolTip(path);
    // The size before the append is the index the entry is about to get: 0 for the first file.
    // slot_fileDoubleClicked relies on rows and m_files staying in this relation.
    item->setData(FileRole, m_files.size());
    m_files.append({path, m_request});
    return true;
}

void VideoDownloadPanel::stopDownload()
{
    if (!isDownloading())
        return;
    if (QT_EXT::msgQuestion(tr("Stop current download") + QLatin1Char('?'), QString(), this) != QT_EXT::MsgYes)
        return;
    m_http->abortAll(true);
    // With the ids gone, a late finish of an aborted request has no kind in slot_Finished and is
    // not reported as a finished download.
    m_running.clear();
    ui->progressBar->setValue(0);
    ui->progressBar->hide();
    if (m_outsideBar)
        m_outsideBar->hide();
    emit signal_downloadStopped(m_request.videoId);
    // The window puts its Stop button and texts back as after any end.
    emit signal_downloadFinished(true);
}

void VideoDownloadPanel::slot_downloadButton()
{
    // While a request runs, the same button serves to stop it.
    if (isDownloading()) {
        stopDownload();
        return;
    }
    if (m_request.format.itag != 0 && !m_request.format.url.isEmpty())
        start(true);
}

void VideoDownloadPanel::slot_fileDoubleClicked(QModelIndex index)
{
    Q_UNUSED(index)
    if (isDownloading())
        return;
    QListWidgetItem *item = ui->lwFiles->currentItem();
    if (!item)
        return;
    bool ok = false;
    // ok is needed because 0 is a valid index: it tells the first file from a row without a
    // number.
    const int n = item->data(FileRole).toInt(&ok);
    if (!ok || n < 0 || n >= m_files.size())
        return;
    const FileEntry &entry = m_files.at(n);
    // With Ctrl the file is handed to the main program as command 12, with its path under "url";
    // otherwise it is opened on this computer.
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
        QVariantMap object;
        object.insert(QStringLiteral("title"), entry.request.fileBaseName);
        object.insert(QStringLiteral("url"), entry.path);
        object.insert(QStringLiteral("thumbnail"), entry.request.thumbnail);
        sendToMainProgram(12, QT_EXT::toJson(object));
    } else {
        QT_EXT::openLocalFile(entry.path);
    }
}

// Runs for address queries as well as for files, so the bars and the "Connecting" text already
// appear while the address is being looked up.
void VideoDownloadPanel::slot_Started(const QT_EXT::QHttpExt::httpInfo *info)
{
    Q_UNUSED(info)
    ui->btDownload->setEnabled(true);
    ui->progressBar->show();
    ui->lblStatus->setText(tr("Connecting") + QStringLiteral("..."));
    if (m_outsideBar) {
        m_outsideBar->setValue(0);
        m_outsideBar->show();
    }
    emit signal_downloadStarted();
}

void VideoDownloadPanel::slot_readProgress(qint64 received, qint64 total)
{
    // Skips reports without a usable total, and totals up to 1024 bytes, which would tell the user
    // little.
    if (received <= 0 || total <= 1024)
        return;
    // The window's bar takes the progress while it exists; the QPointer turns null if that bar is
    // deleted, and the panel's own is used.
    QProgressBar *bar = m_outsideBar ? m_outsideBar.data() : ui->progressBar;
    // Large files in kibibytes, so the bar's int range holds them.
    const int scale = total > INT_MAX ? 1024 : 1;
    // A total of 3221225472 bytes exceeds INT_MAX, so the scale is 1024 and the maximum 3145728;
    // with half received the value is 1572864.
    bar->setMaximum(int(total / scale));
    bar->setValue(int(received / scale));
    m_progressText = QT_EXT::formatSize(quint64(received)) + QLatin1Char('/') + QT_EXT::formatSize(quint64(total));
    ui->lblStatus->setText(m_progressText);
    emit signal_downloadProgress(m_progressText);
}

void VideoDownloadPanel::slot_Finished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // take() also removes the id, so isDownloading() no longer counts this request when the
    // signals below go out. An unknown id gives 0, which is neither kind, as the enum starts at 1.
    const int kind = m_running.take(info->id);
    if (kind == FileDownload) {
        ui->btDownload->setEnabled(false);
        ui->progressBar->setValue(0);
        ui->progressBar->hide();
        ui->lblStatus->setText(tr("Download finished"));
        if (info->error)
            emit signal_downloadProgress(info->errorText);
        emit signal_downloadFinished(info->error);
    } else if (kind == AddressQuery) {
        // The client has shown a failed request's error itself.
        if (info->error)
            giveUp(info->errorText);
        else
            readAddressAnswer(info->text);
    }
    if (m_outsideBar)
        m_outsideBar->hide();
}

void VideoDownloadPanel::readAddressAnswer(const QString &answer)
{
    // Cleared first, so that an answer without an address cannot lead to fetching the previous
    // video's file.
    m_address.clear();
    if (!answer.contains(QLatin1String("<streams>"))) {
        giveUp(tr("No download URL found"));
        // The service's own words, as text.
        QT_EXT::msgInformation(Qt::convertFromPlainText(answer), QString(), this);
        return;
    }
    QXmlStreamReader xml(answer);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("URL"))
            m_address = QUrl::fromPercentEncoding(xml.readElementText().toUtf8());
        else if (xml.name() == QLatin1String("type") || xml.name() == QLatin1String("itag"))
            xml.readElementText();
    }
    // The file is requested 500 ms later from the event loop, after the handler of the finished
    // query has returned. An empty address is dealt with there too.
    QTimer::singleShot(AddressDelayMs, this, &VideoDownloadPanel::slot_getFile);
}

void VideoDownloadPanel::slot_getFile()
{
    // Empty when the answer had "<streams>" but no URL text in it.
    if (!m_address.isEmpty()) {
        fileDownload(m_address, m_target);
        return;
    }
    giveUp(tr("No download URL found"));
    QT_EXT::msgInformation(tr("No download URL found"), QString(), this);
}
