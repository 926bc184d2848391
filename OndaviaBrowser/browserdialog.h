#pragma once
// The browser program's window "Ondavia Browser": the browser (its buttons,
// the "Address" box and the page) over a one-line status text, with a size
// grip. It cannot be made smaller than its size before the saved placement
// (900 by 700). Its place and size are
// kept under OndaviaBrowserDlg/Main as "left,top,right,bottom,show,flags"
// (a maximised window comes back normal) and, besides, as the ten "wp.*"
// numbers of the section BrowserDialog.
//
// Enter never closes it; Escape, the close box, the main program's close
// command and SIGTERM do, and save the placement.

#include "streamitem.h"

#include <QDialog>

class QLabel;
class AppBrowser;
class HelperLink;
class QSettings;

class BrowserDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *PlacementSection = "OndaviaBrowserDlg";
    static constexpr const char *PlacementEntry = "Main";

    explicit BrowserDialog(QWidget *parent = nullptr);
    ~BrowserDialog() override;

    AppBrowser *browser() const { return m_browser; }
    QLabel *statusLine() const { return m_status; }
    HelperLink *link() const { return m_link; }

    // Sends a station to the main program; the status line tells when it
    // cannot go.
    void sendStreamItem(const StreamItem &item);

    // The placement text for a normal rectangle and show state; false when
    // a stored text does not give six numbers.
    static QString placementText(const QRect &normal, int showCommand);
    static bool parsePlacement(const QString &text, QRect *normal);

    void accept() override;
    void done(int result) override;

private:
    void restorePlacement();
    void savePlacement();

    // The endpoint first: the main program's messages wait there while the
    // web engine starts.
    HelperLink *m_link;
    AppBrowser *m_browser;
    QLabel *m_status;
    bool m_saved = false;
};
