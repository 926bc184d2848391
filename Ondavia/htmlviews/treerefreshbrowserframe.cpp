/*
 * Gives browser panels a common frame with an optional row of buttons. The constructor builds the
 * bar from its flags and connects the buttons to slots here; the slots call virtual methods that
 * are empty in this class, so a derived frame overrides just those it offers. After a refresh or
 * an export the keyboard focus goes to the main pane.
 */
#include "htmlviews/treerefreshbrowserframe.h"

#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "settings/themestylesheet.h"

namespace {

QString resource(const char *file)
{
    return QStringLiteral(":/Vantrelo/Resources/") + QLatin1String(file);
}

// The user's country flag; the globe for a country the table does not know,
// nothing while no country is set.
QIcon localStationsIcon()
{
    const QString country = AppSettings::instance().GetAppCountry();
    if (country.isEmpty())
        return QIcon();
    const QString english = CLangManager::instance().translateCountry(country);
    if (const NS_COUNTRIES::CountryApp *found = AppSettings::instance().GetCountriesFile().findCountry(english)) {
        // The globe below serves two cases: a country the table lacks, and one it has without a
        // flag picture.
        if (!found->flag().isNull())
            return found->flag();
    }
    return QIcon(resource("Globe.png"));
}

} // namespace

// The flags combine as bits: 6 is RefreshButton plus LocalStationsButton, while EmptyBar alone
// gives a bar without buttons. The object name set here is a default that a derived constructor
// may replace.
TreeRefreshBrowserFrame::TreeRefreshBrowserFrame(QWidget *parent, int barFlags, int barPosition,
                                                 const QString &barColor)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeRefreshBrowserFrame"));
    // Without a bar the layout and button pointers stay null, and so do the results of their
    // accessors.
    if (barFlags == 0)
        return;

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("TreeRefreshBrowserTopFrame"));
    m_barLayout = new QGridLayout;
    // The own colour is bound to the bar by its object name, so it does not spread to the buttons
    // inside; the name has to be set before this.
    if (barColor.isEmpty())
        applyStyleSheet(bar);
    else
        bar->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; }").arg(bar->objectName(), barColor));
    if (barPosition == BarOnTop)
        setTopWidget(bar, BarHeight);
    else
        setBottomWidget(bar, BarHeight);

    // Advances only when a button is made, so the buttons stand side by side without gaps. With
    // all three they come as refresh, export, local stations.
    int column = 0;
    if (barFlags & RefreshButton) {
        m_refreshButton = new QPushButton(bar);
        m_refreshButton->setMaximumWidth(250);
        m_refreshButton->setText(QStringLiteral("&%1").arg(tr("Random Stations")) + QStringLiteral("..."));
        m_refreshButton->setIcon(QIcon(resource("RadioStation.ico")));
        m_refreshButton->setToolTip(tr("Click here to populate"));
        connect(m_refreshButton, &QPushButton::clicked, this, &TreeRefreshBrowserFrame::slot_Refresh);
        m_barLayout->addWidget(m_refreshButton, 0, column++);
    }
    if (barFlags & ExportButton) {
        m_exportButton = new QPushButton(bar);
        m_exportButton->setMaximumWidth(100);
        m_exportButton->setText(tr("Export") + QStringLiteral("..."));
        connect(m_exportButton, &QPushButton::clicked, this, &TreeRefreshBrowserFrame::slot_Export);
        m_barLayout->addWidget(m_exportButton, 0, column++);
    }
    if (barFlags & LocalStationsButton) {
        m_localStationsButton = new QPushButton(bar);
        m_localStationsButton->setMaximumWidth(200);
        m_localStationsButton->setText(QStringLiteral("&%1").arg(tr("Local Stations")) + QStringLiteral("..."));
        m_localStationsButton->setIcon(localStationsIcon());
        connect(m_localStationsButton, &QPushButton::clicked, this, &TreeRefreshBrowserFrame::slot_localStations);
        m_barLayout->addWidget(m_localStationsButton, 0, column++);
    }
    // The layout was made without a parent; from here on the bar owns it.
    bar->setLayout(m_barLayout);
}

TreeRefreshBrowserFrame::~TreeRefreshBrowserFrame() = default;

// Does nothing by default, like the two methods below, so a frame need not override what its bar
// does not offer.
void TreeRefreshBrowserFrame::refresh()
{
}

void TreeRefreshBrowserFrame::exportList()
{
}

void TreeRefreshBrowserFrame::showLocalStations()
{
}

// A click leaves the focus on the button; moving it lets keys such as the arrows act on the pane
// again. The frame may have no main widget yet.
void TreeRefreshBrowserFrame::focusMainPane()
{
    if (QWidget *pane = mainWidget())
        pane->setFocus();
}

void TreeRefreshBrowserFrame::slot_Export()
{
    exportList();
    focusMainPane();
}

void TreeRefreshBrowserFrame::slot_Refresh()
{
    // The call is virtual and made at click time, so it reaches the derived frame's version; focus
    // moves after the work is done.
    refresh();
    focusMainPane();
}

void TreeRefreshBrowserFrame::slot_localStations()
{
    showLocalStations();
}
