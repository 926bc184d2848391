#pragma once

#include "basedialog.h"
#include "qhttpext.h"

#include <QList>
#include <QMap>
#include <QString>

class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
namespace QT_EXT { class QtTextParse; }

// "Items": a text of track links as a check list. Each checked link is looked
// up, one at a time, at the track look-up service (setting TrackLookupHost),
// and its row then shows "artist - title". The checked rows can be copied,
// saved as a playlist text file or handed on when the dialog is accepted.
class ListDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit ListDlg(QWidget *parent = nullptr);
    ~ListDlg() override;

    void onSaveSize() override;

    // One checked row per non-empty line (or blank-separated part when the
    // text has no line feed after its first character); the look-up starts
    // 100 ms later.
    void setTrackLinks(const QString &text);
    // The display texts / values of the checked rows, each with a line feed.
    QString checkedTexts() const;
    QString checkedValues() const;

    // The look-up address of a row's value; empty when the value names no track.
    static QString lookupAddress(const QString &value, const QString &host);
    // The decoded text of the next bare element of a look-up reply ("name",
    // "length"); the scanner moves past it. Empty when there is none.
    static QString elementText(QT_EXT::QtTextParse &parser, const QString &tag);

    QListWidget *list() const { return m_list; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }

public slots:
    void slot_Start();
    void slot_Copy();
    void slot_Save();
    void slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info);

private:
    void lookUpNext();
    void markFailed(QListWidgetItem *item);
    void takeReply(QListWidgetItem *item, const QString &text);

    QListWidget *m_list = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QTimer *m_startTimer = nullptr;
    // Owned here, without a parent, so it is stopped before the rows go.
    QT_EXT::QHttpExt *m_http = nullptr;
    QMap<int, QListWidgetItem *> m_requests;
    QList<QListWidgetItem *> m_pending;
    bool m_started = false;
};
