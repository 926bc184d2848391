/*
 * Runs one HTTP request, either behind a visible progress dialog or hidden, and keeps the reply
 * for the caller. A setter first chooses the mode and address, then execDownload() runs it: the
 * modal way starts the request shortly after the dialog is shown, the hidden way starts it at once
 * and waits in a local event loop. The client's signals drive heading, bar and result, and
 * slot_Finished() ends both ways. Start the next run only after setting its data again, because
 * the body and the form fields are used up by each start.
 */
#include "httpdownloaddlg.h"

#include "formatting.h"
#include "qtextparse.h"
#include "ui_httpdownloaddlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <limits>

namespace QT_EXT {

namespace {
constexpr int kStartDelayMs = 100;
constexpr qint64 kSmallTotal = 1024;
}

HttpDownloadDlg::HttpDownloadDlg(QWidget *parent)
    : QDialog(parent)
    , m_form(new Ui::HttpDlg)
{
    m_form->setupUi(this);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    setSizePolicy(policy);
    m_form->lblStatus->clear();

    connect(m_form->btAbort, &QPushButton::clicked, this, &HttpDownloadDlg::slot_Cancel);
    connect(&m_client, &QHttpExt::sig_Initializing, this, &HttpDownloadDlg::slot_Initializing);
    connect(&m_client, &QHttpExt::sig_Finished, this, &HttpDownloadDlg::slot_Finished);
    connect(&m_client, &QHttpExt::sig_Started, this, &HttpDownloadDlg::slot_Started);
    connect(&m_client, &QHttpExt::sig_ReadProgress, this, &HttpDownloadDlg::slot_readProgress);

    QRect area;
    if (parent)
        area = parent->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Centres the dialog: an area starting at 100 and 800 px wide puts a 300 px dialog at 350.
    if (area.isValid()) {
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }

    updateProgress(0, 100);
    // Stays hidden until slot_Started() shows it.
    m_form->progressBar->hide();
}

HttpDownloadDlg::~HttpDownloadDlg()
{
    delete m_form;
}

bool HttpDownloadDlg::setUrl(const QString &url)
{
    m_mode = ModeGet;
    m_getUrl = url;
    setDownloadTitle();
    return true;
}

bool HttpDownloadDlg::setPostData(const QString &url, const QByteArray &body)
{
    m_mode = ModePost;
    m_postUrl = url;
    // A body that is not empty takes precedence over form fields in startRequest().
    m_postData = body;
    setDownloadTitle();
    return true;
}

bool HttpDownloadDlg::setRequest(const QString &url, const QMap<QString, QString> &fields, bool post)
{
    m_mode = post ? ModePost : ModeGet;
    if (post)
        m_postUrl = url;
    else
        m_getUrl = url;
    m_formFields = fields;
    return true;
}

bool HttpDownloadDlg::setDownloadFile(const QString &url, const QString &filePath, bool showErrors, bool overwrite)
{
    m_mode = ModeDownload;
    m_downloadUrl = url;
    m_filePath = filePath;
    m_showErrors = showErrors;
    m_overwrite = overwrite;
    setDownloadTitle();
    return true;
}

bool HttpDownloadDlg::setHeading(const QString &text)
{
    m_heading = text;
    return true;
}

bool HttpDownloadDlg::setShowErrors(bool on)
{
    m_showErrors = on;
    return true;
}

bool HttpDownloadDlg::setDetectEncodedUrls(bool on)
{
    m_client.setDetectEncodedUrls(on);
    return true;
}

bool HttpDownloadDlg::setTotalSize(qint64 size)
{
    m_totalSize = size;
    // The bar counts in int, so larger sizes are cut to the largest int.
    m_form->progressBar->setMaximum(static_cast<int>(qMin<qint64>(size, std::numeric_limits<int>::max())));
    return true;
}

int HttpDownloadDlg::execDownload(bool modal)
{
    m_errorText.clear();
    if (modal) {
        m_hiddenRun = false;
        // exec() gives 1 for accepted and 0 for rejected, the same values the hidden way returns.
        return exec();
    }

    hide();
    // Set before the start, so that startRequest() leaves a failure to the code below instead of
    // rejecting the dialog.
    m_hiddenRun = true;
    m_hiddenOk = false;
    m_hiddenDone = false;
    startRequest();
    if (m_requestId == 0) {
        // Nothing was sent, so no finish will come: fail at once.
        m_hiddenRun = false;
        return 0;
    }
    // The request may finish inside startRequest(). An exit() sent to a loop that is not running
    // yet has no effect, so without this check the wait would never end.
    if (!m_hiddenDone)
        m_loop.exec();
    m_hiddenRun = false;
    return m_hiddenOk ? 1 : 0;
}

void HttpDownloadDlg::startRequest()
{
    // Stays 0 when the client refuses the request or no mode was chosen; both count as a failed
    // start.
    m_requestId = 0;
    switch (m_mode) {
    case ModePost:
        if (m_postData.isEmpty())
            m_requestId = m_client.post(m_postUrl, m_formFields, m_showErrors);
        else
            m_requestId = m_client.post(m_postUrl, m_postData, m_showErrors);
        break;
    case ModeGet:
        m_requestId = m_client.getWithParams(m_getUrl, m_formFields, m_showErrors);
        break;
    case ModeDownload:
        m_requestId = m_client.download(m_downloadUrl, m_filePath, m_showErrors, m_overwrite, 0);
        break;
    default:
        break;
    }
    // Cleared even when the start failed, so a repeated run does not send the old data again.
    m_postData.clear();
    m_formFields.clear();

    if (m_requestId == 0) {
        m_errorText = m_client.errorString();
        if (m_errorText.isEmpty())
            m_errorText = tr("The request could not be started.");
        // A visible dialog would otherwise stay open, waiting for a finish that never comes.
        if (!m_hiddenRun && isVisible())
            reject();
    }
}

void HttpDownloadDlg::stopDownload()
{
    m_hiddenOk = false;
    // Both are needed: the flag for a loop not yet entered, the exit for one already running.
    m_hiddenDone = true;
    m_loop.exit(0);
    reject();
}

QString HttpDownloadDlg::responseMessage() const
{
    QtTextParse parser(m_responseText);
    return parser.getElementText(QStringLiteral("message")).trimmed();
}

void HttpDownloadDlg::setHeadingText(const QString &text)
{
    m_form->lblHeading->setText(text);
    // Lets the label repaint while the caller is still busy. Other slots can run during this call,
    // so the dialog's state may have changed when it returns.
    QCoreApplication::processEvents();
}

void HttpDownloadDlg::setStatusText(const QString &text)
{
    m_statusText = text;
    m_form->lblStatus->setText(text);
    QCoreApplication::processEvents();
}

void HttpDownloadDlg::setDownloadTitle()
{
    setWindowTitle(tr("Downloading") + QLatin1String("..."));
}

void HttpDownloadDlg::setDownloadHeading(const QString &name)
{
    m_form->lblHeading->setText(tr("Downloading") + QStringLiteral(":<br><b>%1</b>").arg(name));
}

void HttpDownloadDlg::updateProgress(qint64 value, qint64 maximum)
{
    // The bar counts in int: very large sizes are shown in KiB steps.
    const qint64 scale = maximum > std::numeric_limits<int>::max() ? 1024 : 1;
    // A maximum of 0 would turn the bar into a busy indicator, so the old one stays. The maximum
    // is set before the value because the bar ignores values outside its range. For 3 GiB the
    // scale is 1024 and the maximum 3145728.
    if (maximum != 0)
        m_form->progressBar->setMaximum(static_cast<int>(maximum / scale));
    m_form->progressBar->setValue(static_cast<int>(value / scale));

    QString status;
    if (value > 0)
        formatSize(static_cast<quint64>(value), status);
    else
        status = QStringLiteral("0");
    // Without a known total only the received amount is shown.
    if (maximum > 0) {
        QString total;
        formatSize(static_cast<quint64>(maximum), total);
        status += QLatin1Char('/') + total;
    }
    setStatusText(status);
}

QString HttpDownloadDlg::headingLabelText() const
{
    return m_form->lblHeading->text();
}

QString HttpDownloadDlg::statusLabelText() const
{
    return m_form->lblStatus->text();
}

bool HttpDownloadDlg::isProgressVisible() const
{
    // Asks for the bar's own state, so the answer does not depend on the dialog being on screen.
    return !m_form->progressBar->isHidden();
}

int HttpDownloadDlg::progressValue() const
{
    return m_form->progressBar->value();
}

int HttpDownloadDlg::progressMaximum() const
{
    return m_form->progressBar->maximum();
}

void HttpDownloadDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns, and must not start the request again. The delay gives the dialog time to appear
    // first.
    if (!event->spontaneous())
        QTimer::singleShot(kStartDelayMs, this, &HttpDownloadDlg::slot_startDownload);
}

void HttpDownloadDlg::slot_Cancel()
{
    m_client.abortAll();
    reject();
}

void HttpDownloadDlg::slot_readProgress(qint64 received, qint64 total)
{
    // Totals up to 1024 bytes, and unknown ones reported as -1, leave the bar and the status text
    // alone.
    if (received > 0 && total > kSmallTotal)
        updateProgress(received, total);
}

void HttpDownloadDlg::slot_Initializing(QNetworkRequest &)
{
    m_form->lblHeading->setText(tr("Connecting") + QLatin1String("..."));
}

void HttpDownloadDlg::slot_Started(const QHttpExt::httpInfo *)
{
    // A heading given through setHeading() replaces the default one only from this point on; while
    // connecting, the fixed text is shown.
    m_form->lblHeading->setText(m_heading.isEmpty() ? tr("Downloading") : m_heading);
    m_form->progressBar->show();
}

void HttpDownloadDlg::slot_Finished(const QHttpExt::httpInfo *info)
{
    // Only the request of this run counts.
    if (info && m_requestId != 0 && info->id != m_requestId)
        return;
    // Marked before the loop is told to exit, so a finish that arrives before the loop starts is
    // noticed too. While m_requestId is still 0, a finish with any id is accepted for the same
    // reason.
    m_hiddenDone = true;
    m_loop.exit(0);
    m_errorText.clear();
    // Without a record the run fails with an empty error text.
    if (!info) {
        m_hiddenOk = false;
        reject();
        return;
    }
    // Stored before accept() or reject(), which end exec() and let the caller read the reply; a
    // failed request keeps its reply as well.
    m_responseText = info->text;
    m_responseData = info->data;
    if (info->error) {
        m_errorText = info->errorText.isEmpty() ? tr("The request failed.") : info->errorText;
        m_hiddenOk = false;
        reject();
    } else {
        m_hiddenOk = true;
        accept();
    }
}

void HttpDownloadDlg::slot_startDownload()
{
    startRequest();
}

} // namespace QT_EXT
