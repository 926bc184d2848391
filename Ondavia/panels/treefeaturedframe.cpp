/*
 * Builds three station pages and ties their buttons, boxes and dialogs to the requests behind
 * them. The featured page hands most commands to the main window and loads its own view only on
 * first show, while the new stations page drives its view directly with the days or the country
 * chosen in its bar. That page's country box is filled later by a timer and starts requests only
 * from then on. The recently played page loads its view once and again only when forced. A country
 * chosen for local stations is stored in the settings, where both country selections find their
 * starting value.
 */
#include "panels/treefeaturedframe.h"

#include "core/sharedicons.h"
#include "core/mainwindowapi.h"
#include "core/programobjects.h"
#include "dialogs/featuredtextdlg.h"
#include "formatting.h"
#include "menurunner.h"
#include "panels/treefeaturedview.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "spinboxex.h"
#include "search/selectcountrydlg.h"
#include "widgets/comboboxbase.h"
#include "settings/themestylesheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// An empty QGridLayout already reports one column, so count() decides whether the first widget
// goes to column 0. After that columnCount() is the next free column: with widgets in columns 0
// and 1 it is 2, and the third widget goes there. Without a layout nothing is added.
void addToBar(QGridLayout *layout, QWidget *widget)
{
    if (layout)
        layout->addWidget(widget, 0, layout->columnCount() > 0 && layout->count() > 0 ? layout->columnCount() : 0);
}

} // namespace

// ==== featured stations ==========================================================

TreeFeaturedFrame::TreeFeaturedFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent, RefreshButton | LocalStationsButton, BarOnTop, QString())
{
    setObjectName(QStringLiteral("TreeFeaturedFrame"));
    AppSettings &settings = AppSettings::instance();
    // The keys serve twice: slot_Directories() shows them as menu texts and looks the address up
    // again by the chosen text. A key must therefore contain no ampersand, which is stripped
    // before the lookup.
    m_directories.insert(QStringLiteral("Tunein"), settings.GetTuneInDirectoryUrl());
    m_directories.insert(QStringLiteral("BBC Podcasts"), settings.GetBBCPodcastsUrl());

    setHeaderText(tr("Featured Stations"));
    m_view = new TreeFeaturedView(this);
    setMainWidget(m_view);

    m_similarButton = new QPushButton;
    m_similarButton->setText(QStringLiteral("&%1").arg(tr("Similar Stations")));
    m_similarButton->setIcon(resourceIcon("RadioStation.ico"));
    connect(m_similarButton, &QPushButton::clicked, this, &TreeFeaturedFrame::slot_similarStations);
    addToBar(barLayout(), m_similarButton);

    m_popularButton = new QPushButton;
    m_popularButton->setText(tr("Popular"));
    m_popularButton->setIcon(resourceIcon("popular.png"));
    connect(m_popularButton, &QPushButton::clicked, this, &TreeFeaturedFrame::slot_Popular);
    addToBar(barLayout(), m_popularButton);

    // For other users m_directoriesButton stays null, so code that uses it has to check it first.
    if (settings.IsAdminUser()) {
        m_directoriesButton = new QPushButton;
        m_directoriesButton->setText(QStringLiteral("&%1").arg(tr("External Radio Directories")));
        m_directoriesButton->setIcon(resourceIcon("ie_small.png"));
        connect(m_directoriesButton, &QPushButton::clicked, this, &TreeFeaturedFrame::slot_Directories);
        addToBar(barLayout(), m_directoriesButton);
    }
}

void TreeFeaturedFrame::initPanel()
{
    if (isInitialized())
        return;
    // A view that was already loaded by another route keeps its list; only an untouched one gets
    // the random stations.
    if (m_view && !m_view->isLoaded())
        m_view->loadList(false);
    TreeRefreshBrowserFrame::initPanel();
}

// On cancel both arguments keep their values and false is returned, which refresh() takes as the
// sign to change nothing.
bool TreeFeaturedFrame::askFeaturedText(QString &genre, QString &country)
{
    FeaturedTextDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    genre = dialog.genre();
    country = dialog.country();
    return true;
}

bool TreeFeaturedFrame::askCountry(QString &country)
{
    SelectCountryDlg dialog(this);
    dialog.setCountry(CLangManager::instance().translateCountry(AppSettings::instance().GetAppCountry()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    country = dialog.countryName();
    return true;
}

// The window gets a genre and a country name here, while showLocalStations() passes the country
// first and the kind "c:" second. Keep the order of the arguments in mind when changing either
// call.
void TreeFeaturedFrame::refresh()
{
    QString genre;
    QString country;
    if (!askFeaturedText(genre, country))
        return;
    AppSettings::instance().AddListCountry(country, QString());
    if (MainWindowApi *window = mainWindowApi())
        window->showFeaturedStations(genre, country);
}

void TreeFeaturedFrame::showLocalStations()
{
    QString country;
    if (!askCountry(country))
        return;
    // The name is stored as the dialog returned it; only the request gets the translated one. The
    // next askCountry() starts from this value.
    AppSettings::instance().SetAppCountry(country);
    if (MainWindowApi *window = mainWindowApi())
        window->showFeaturedStations(CLangManager::instance().translateCountry(country), QStringLiteral("c:"));
    if (m_view)
        m_view->setFocus();
}

void TreeFeaturedFrame::slot_similarStations()
{
    if (MainWindowApi *window = mainWindowApi())
        window->showSimilarStations();
}

void TreeFeaturedFrame::slot_Popular()
{
    if (MainWindowApi *window = mainWindowApi())
        window->showPopularStations();
}

void TreeFeaturedFrame::slot_Directories()
{
    QMenu menu(this);
    for (auto it = m_directories.constBegin(); it != m_directories.constEnd(); ++it)
        menu.addAction(it.key());
    QT_EXT::setMenuAccelerators(menu.actions(), true);
    QPoint at;
    if (m_directoriesButton) {
        // geometry() is relative to the button's parent, so the parent has to do the mapping. A
        // button at 100, 0 with a height of 24 gives the point 100, 23, as QRect counts its bottom
        // edge inclusively, and the menu opens right under the button.
        QWidget *holder = m_directoriesButton->parentWidget() ? m_directoriesButton->parentWidget() : this;
        at = holder->mapToGlobal(m_directoriesButton->geometry().bottomLeft());
    }
    QAction *chosen = QT_EXT::execMenu(&menu, at);
    if (!chosen)
        return;
    // The accelerators put ampersands into the texts, so "&Tunein" has to become "Tunein" again to
    // match its key.
    const QString url = m_directories.value(chosen->text().remove(QLatin1Char('&')));
    // A directory without an address opens nothing.
    if (url.isEmpty())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->startBrowserHelper(url);
}

// ==== new stations =================================================================

TreeNewStationsFrame::TreeNewStationsFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent, EmptyBar, BarOnTop, QString())
{
    setObjectName(QStringLiteral("TreeNewStationsFrame"));
    setHeaderText(tr("New Stations"));
    m_view = new TreeNewStationsView(this);
    setMainWidget(m_view);

    m_newButton = new QPushButton(this);
    m_newButton->setText(QStringLiteral("&%1").arg(tr("New Stations")));
    m_newButton->setIcon(resourceIcon("RadioStation.ico"));
    m_newButton->setToolTip(tr("Click here to populate"));
    m_newButton->setMaximumWidth(250);
    connect(m_newButton, &QPushButton::clicked, this, &TreeRefreshBrowserFrame::slot_Refresh);
    addToBar(barLayout(), m_newButton);

    m_daysBox = new QT_EXT::SpinBoxEx(this);
    m_daysBox->setRange(1, 7);
    m_daysBox->setValue(1);
    m_daysBox->setMaximumWidth(40);
    connect(m_daysBox, &QT_EXT::SpinBoxEx::signal_editingFinished, this,
            &TreeNewStationsFrame::slot_sbDaysEditingFinished);
    addToBar(barLayout(), m_daysBox);

    auto *label = new QLabel(tr("From days"), this);
    label->setMaximumWidth(60);
    applyStyleSheet(label);
    addToBar(barLayout(), label);

    m_localButton = new QPushButton;
    QString localText = tr("Local New Stations");
    QT_EXT::insertMnemonic(localText, 5);
    m_localButton->setText(localText);
    m_localButton->setIcon(resourceIcon("RadioStation.ico"));
    m_localButton->setMaximumWidth(200);
    connect(m_localButton, &QPushButton::clicked, this, &TreeRefreshBrowserFrame::slot_localStations);
    addToBar(barLayout(), m_localButton);

    m_countryBox = new ComboBoxCountries(this);
    addToBar(barLayout(), m_countryBox);

    // With the frame as context object, Qt drops the call if the frame is deleted before the delay
    // has passed.
    QTimer::singleShot(InitDelayMs, this, &TreeNewStationsFrame::slot_Init);
}

void TreeNewStationsFrame::initPanel()
{
    if (isInitialized())
        return;
    if (m_view && !m_view->isLoaded() && m_daysBox)
        m_view->loadNewStations(m_daysBox->value());
    TreeRefreshBrowserFrame::initPanel();
}

// The order matters: with the signal connected first, filling the box and selecting the country
// could emit currentIndexChanged, and showLocalStations() would store a country and send a request
// nobody asked for. The flag keeps a second call from connecting again, which would double each
// later request.
void TreeNewStationsFrame::slot_Init()
{
    if (m_countryBoxConnected || !m_countryBox)
        return;
    m_countryBox->load(false);
    m_countryBox->setCurrentCountry(CLangManager::instance().translateCountry(AppSettings::instance().GetAppCountry()));
    connect(m_countryBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TreeNewStationsFrame::slot_cbCountriesIndexchanged);
    m_countryBoxConnected = true;
}

// Asks for the stations again even when the view is loaded, unlike initPanel(). The day count is
// read from the box at this moment, within its range of 1 to 7.
void TreeNewStationsFrame::refresh()
{
    if (m_view && m_daysBox)
        m_view->loadNewStations(m_daysBox->value());
    if (m_view)
        m_view->setFocus();
}

void TreeNewStationsFrame::showLocalStations()
{
    if (!m_countryBox || !m_view)
        return;
    // No selected country means no request, and the stored country stays as it was.
    const QString country = m_countryBox->currentCountryName();
    if (country.isEmpty())
        return;
    AppSettings::instance().SetAppCountry(country);
    m_view->loadCountryStations(CLangManager::instance().translateCountry(country));
    m_view->setFocus();
}

void TreeNewStationsFrame::slot_sbDaysEditingFinished()
{
    refresh();
}

// The index is not needed, as showLocalStations() reads the country's name from the box. QComboBox
// emits this signal for changes made by code too, so setting the box after slot_Init() also stores
// the country and sends a request.
void TreeNewStationsFrame::slot_cbCountriesIndexchanged(int)
{
    showLocalStations();
}

// ==== recently played ===============================================================

TreeRecentFrame::TreeRecentFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("TreeRecentFrame"));
    setHeaderText(tr("Recently Played"));
    m_view = new TreeRecentView(this);
    setMainWidget(m_view);
}

void TreeRecentFrame::loadRecentStations(bool force)
{
    loadRecentStations(&g_favoriteStations, &g_recentStations, force);
}

// The favourites argument is not used; the list comes from the recent stations alone. The flag is
// set before the view is filled, so an empty or null list counts as shown too, and a later call
// needs force to show new entries.
void TreeRecentFrame::loadRecentStations(FavoriteStations *, RecentStationList *recent, bool force)
{
    if (!force && m_recentShown)
        return;
    m_recentShown = true;
    if (m_view)
        m_view->loadRecent(recent);
}
