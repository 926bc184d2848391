#pragma once

#include "browser/treebaseframe.h"

class QGridLayout;
class QPushButton;

// A browser panel frame with a web view (or any pane) as its main pane and
// an optional bar of buttons above or below it: Random Stations, Export and
// Local Stations, chosen by flags. Each button calls a hook that the derived
// frame fills in.
class TreeRefreshBrowserFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    // Bar flags: any non-zero value makes the bar; these add its buttons.
    enum BarFlag {
        EmptyBar = 1,
        RefreshButton = 2,
        LocalStationsButton = 4,
        ExportButton = 8,
    };
    static constexpr int BarHeight = 48;
    static constexpr int BarOnTop = 1;

    // barPosition BarOnTop puts the bar above the main pane, anything else
    // below it; an empty barColor leaves the bar to the theme.
    explicit TreeRefreshBrowserFrame(QWidget *parent = nullptr, int barFlags = 0, int barPosition = BarOnTop,
                                     const QString &barColor = QString());
    ~TreeRefreshBrowserFrame() override;

    // The main pane, which derived frames fill with their web view.
    QWidget *view() const { return mainWidget(); }

    QGridLayout *barLayout() const { return m_barLayout; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *localStationsButton() const { return m_localStationsButton; }

    virtual void refresh();
    virtual void exportList();
    virtual void showLocalStations();

public slots:
    void slot_Export();
    void slot_Refresh();
    void slot_localStations();

protected:
    QGridLayout *m_barLayout = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_localStationsButton = nullptr;

private:
    void focusMainPane();
};
