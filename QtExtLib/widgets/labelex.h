#pragma once

#include "qhttpext.h"

#include <QLabel>
#include <QMap>
#include <QPoint>
#include <QString>

namespace QT_EXT {

class LabelEx;

// The download side of LabelEx: its own HTTP client, the requests it waits
// for and where a fetched picture is kept.
class LabelExPrivate : public QObject
{
    Q_OBJECT
public:
    explicit LabelExPrivate(LabelEx *owner);

    LabelEx *label;
    bool hashedNames = false;
    QString cacheFile;
    QString cacheFolder;
    QHttpExt http;
    QMap<int, QString> pending;
    qint64 maxBytes;

public slots:
    void slot_Finished(const QT_EXT::QHttpExt::httpInfo *info);
    void slot_ReadProgress(qint64 received, qint64 total);
};

// A label that shows a picture from a file or from the web ("http://" and
// "https://" addresses are fetched with the library's HTTP client, and can be
// kept in a cache folder), reports left and right presses, and opens the
// links of its rich text through openUrl.
class LabelEx : public QLabel
{
    Q_OBJECT
public:
    explicit LabelEx(QWidget *parent = nullptr);
    ~LabelEx() override;

    // Fetched pictures are kept in the folder (made when missing) under the
    // hash of their address ("<hash>.jpg"), so addresses never share a file.
    // The flag is kept for callers that asked for hashed names; names are
    // hashed in both cases.
    void setCacheFolder(const QString &folder, bool hashedNames = false);
    QString cacheFolder() const;
    // The file a web picture is kept in (empty without a cache folder).
    QString cacheFileFor(const QString &source) const;

    // A file path or a web address; with width and height both above 0 the
    // picture is scaled to fit (aspect ratio kept).
    void setImage(const QString &source, int width = 0, int height = 0);

    // Downloads above this size are refused ("Image too large").
    static qint64 defaultMaxImageBytes();
    void setMaxImageBytes(qint64 bytes);
    qint64 maxImageBytes() const;

    // The label's own HTTP client (tests look at its requests).
    QHttpExt *httpClient() const;
    bool isDownloading() const;

    // For a read-out rewritten every second (a time, a size): the label
    // keeps the size its text needs as a fixed size, so a new text repaints
    // the label alone, and its layout (up to the window's) is asked again
    // only when the text needs another size. A changed font or style fits
    // it again.
    void setSteadyText(const QString &text);
    bool hasSteadySize() const { return m_steady; }

signals:
    void signal_mouseButtonLeft(QWidget *widget, QPoint pos);
    void signal_mouseButtonRight(QWidget *widget, QPoint pos);
    void signal_setImageError(QString message);
    void signal_setImageFinished(QString url);

public slots:
    void slot_linkActivated(QString link);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitSteadySize();

    friend class LabelExPrivate;
    LabelExPrivate *d;
    bool m_steady = false;
};

} // namespace QT_EXT
