#pragma once

#include "qhttpext.h"
#include "tunereply.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Preset;
class QWidget;

// Asks the TuneIn tune service for a station's streams, lets the user choose
// one and starts it in the main window. The request runs in the background;
// the chooser opens once the reply is there. One look-up at a time: a
// station asked for while one runs is refused. The view may go meanwhile:
// its reply is then dropped.
//
// DirectoryView (the TuneIn page): web-page streams are listed and offered
// to the web browser, a failure replaces the "Downloading..." status text,
// the station starts at once. LinkLookUp (a station link in a web page):
// web-page streams are left out, a failure is said in a box, the station
// goes to the window as an event.
class TuneInResolver : public QObject
{
    Q_OBJECT
public:
    enum Style { DirectoryView, LinkLookUp };

    TuneInResolver(QWidget *view, Style style);
    ~TuneInResolver() override;

    // False when a look-up runs already or the tune service has no address
    // (then said as a failure).
    bool start(const QT_EXT::TuneReply::Ids &ids);
    bool isBusy() const { return m_request != 0 || m_choosing; }

    // The station to start: the title without "%", genre, logo, the place
    // read from the location, the chosen stream as its one current stream.
    static Preset stationFor(const QT_EXT::TuneReply::Station &station, const QString &url);

signals:
    // A look-up has ended (with a station, none chosen, or a failure).
    void signal_finished();

private slots:
    void slot_Finished(const QT_EXT::QHttpExt::httpInfo *info);

private:
    void failed(const QString &text);
    QString choose(const QT_EXT::TuneReply::Station &station, const QList<QT_EXT::TuneReply::Stream> &streams);

    QPointer<QWidget> m_view;
    Style m_style;
    QT_EXT::QHttpExt *m_client;
    int m_request = 0;
    bool m_choosing = false;
};
