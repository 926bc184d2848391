#pragma once

#include "qhttpext.h"

#include <QByteArray>
#include <QDialog>
#include <QEventLoop>
#include <QMap>
#include <QString>

namespace Ui {
class HttpDlg;
}

namespace QT_EXT {

// Runs one request of its own HTTP client to the end, either as a small modal
// progress dialog or hidden in a local event loop, for callers that want to
// wait for the answer. Configure with a setter, run execDownload(), then read
// responseText() / responseData() / hasError().
class HttpDownloadDlg : public QDialog
{
    Q_OBJECT
public:
    enum Mode { ModeNone = 0, ModeGet = 1, ModePost = 2, ModeDownload = 3 };

    explicit HttpDownloadDlg(QWidget *parent = nullptr);
    ~HttpDownloadDlg() override;

    bool setUrl(const QString &url);
    bool setPostData(const QString &url, const QByteArray &body);
    bool setRequest(const QString &url, const QMap<QString, QString> &fields, bool post);
    bool setDownloadFile(const QString &url, const QString &filePath, bool showErrors, bool overwrite);
    bool setHeading(const QString &text);
    bool setShowErrors(bool on);
    bool setDetectEncodedUrls(bool on);
    bool setTotalSize(qint64 size);

    // Modal: 1 when the request finished without error, 0 after an error,
    // Cancel or closing. Hidden: 1 on success, 0 on failure (also when the
    // request could not start).
    int execDownload(bool modal);
    virtual void startRequest();
    void stopDownload();

    QString responseText() const { return m_responseText; }
    QByteArray responseData() const { return m_responseData; }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    QString responseMessage() const;

    void setHeadingText(const QString &text);
    void setStatusText(const QString &text);
    void setDownloadTitle();
    void setDownloadHeading(const QString &name);
    void updateProgress(qint64 value, qint64 maximum);

    QHttpExt &client() { return m_client; }
    int requestId() const { return m_requestId; }
    int mode() const { return m_mode; }
    QString headingLabelText() const;
    QString statusLabelText() const;
    bool isProgressVisible() const;
    int progressValue() const;
    int progressMaximum() const;

protected:
    void showEvent(QShowEvent *event) override;

protected slots:
    void slot_Cancel();
    void slot_readProgress(qint64 received, qint64 total);
    void slot_Initializing(QNetworkRequest &request);
    void slot_Finished(const QHttpExt::httpInfo *info);
    void slot_Started(const QHttpExt::httpInfo *info);
    void slot_startDownload();

private:

    QHttpExt m_client;
    bool m_showErrors = true;
    bool m_overwrite = false;
    int m_requestId = 0;
    int m_mode = ModeNone;
    Ui::HttpDlg *m_form = nullptr;
    qint64 m_totalSize = 0;
    QString m_heading;
    QString m_statusText;
    QByteArray m_postData;
    QMap<QString, QString> m_formFields;
    QString m_getUrl;
    QString m_postUrl;
    QString m_downloadUrl;
    QString m_filePath;
    QString m_responseText;
    QString m_errorText;
    QByteArray m_responseData;
    QEventLoop m_loop;
    bool m_hiddenRun = false;
    bool m_hiddenOk = false;
    bool m_hiddenDone = false;
};

} // namespace QT_EXT
