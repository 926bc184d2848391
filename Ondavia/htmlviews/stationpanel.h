#pragma once

#include <QSharedPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "widgets/appwebbrowser.h"
#include "services/httpscheduleinfo.h"

class LabelClick;
class Preset;
class QFrame;

// The web view of the station panel: every clicked link goes to the panel.
class StationPanelWebView : public AppWebBrowser
{
    Q_OBJECT
public:
    explicit StationPanelWebView(QWidget *parent = nullptr);
    void linkClicked(const QUrl &url, bool &accept) override;
};

// The narrow form: logo between two lines, the page below.
struct StationPanelClass
{
    StationPanelWebView *lblInfo = nullptr;
    LabelClick *lblLogo = nullptr;
    QFrame *line = nullptr;
    QFrame *line_2 = nullptr;
    void setupUi(QWidget *panel);
};

// The wide form: logo on the left, the page beside it.
struct StationPanelHorzClass
{
    StationPanelWebView *lblInfo = nullptr;
    LabelClick *lblLogo = nullptr;
    void setupUi(QWidget *panel);
};

// The details of one station beside or below a station list: its logo, and
// as one page its name, flag, genre and tag links, a play button per stream,
// an Options button for favourites, its comment and what is on now. The
// links are "vtr:///<command>_<argument>", the argument percent-encoded.
class StationPanel : public QWidget
{
    Q_OBJECT
public:
    explicit StationPanel(QWidget *parent = nullptr, int orientation = 0);
    ~StationPanel() override;

    static QString linkScheme() { return QStringLiteral("vtr:///"); }
    // The link of a command with its argument encoded.
    static QString commandLink(const QString &command, const QString &argument);

    void setStationList(QWidget *list) { m_stationList = list; }
    QWidget *stationList() const { return m_stationList; }
    void showStation(const QSharedPointer<Preset> &station, int orientation);
    QSharedPointer<Preset> shownStation() const { return m_station; }
    int orientation() const { return m_orientation; }

    // Asks for what is on now on the station; "Downloading..." meanwhile.
    void requestOnNow(const QSharedPointer<Preset> &station);
    // Writes the station's on-now text into the page, while it is the shown
    // station.
    void showOnNow(const QSharedPointer<Preset> &station);

    QString genreLinks(const Preset &station);
    QString tagLinks(const Preset &station);

    LabelClick *logoLabel() const;
    StationPanelWebView *webView() const;

    void setupForm(int orientation);

signals:
    void signal_streamChanged(Preset *station);

public slots:
    void slot_linkClicked(const QUrl &url, bool &accept);
    // The schedule reader stored the programme in the station's on-now text.
    void slot_scheduleInfoReady(const QSharedPointer<Preset> &station);
    void slot_setImageFinished(const QString &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString nameLinks(const QStringList &names, const char *tag, const char *templ);
    QString streamRows(const Preset &station) const;
    QString verticalBody(const Preset &station, const QString &flag);
    QString horizontalBody(const Preset &station, const QString &flag);
    void showLogo(const Preset &station);
    void runCommand(const QString &word, const QString &argument);
    void countryMenu(const QString &country);

    HttpScheduleInfo m_schedule;
    StationPanelClass *m_vertical = nullptr;
    StationPanelHorzClass *m_horizontal = nullptr;
    QSharedPointer<Preset> m_station;
    QWidget *m_stationList = nullptr;
    QStringList m_shownNames;
    QString m_pageHtml;
    int m_orientation = 0;
};
