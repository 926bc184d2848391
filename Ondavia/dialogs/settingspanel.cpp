/*
 * Assembles the settings dialog from its four pages and carries OK through them. Each page is
 * created, added and loaded in turn, and that order is also the order in which canAccept() checks
 * and writes them. The window geometry is restored on construction and saved on destruction.
 */
#include "settingspanel.h"

#include "dialogs/basesettingstab.h"
#include "dialogs/settingsgeneraltab.h"
#include "dialogs/settingsrecordingtab.h"
#include "dialogs/settingsservicestab.h"
#include "dialogs/settingssoundtab.h"
#include "settings/appsettings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTabWidget>

SettingsPanel::SettingsPanel(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("SettingsPanelClass"));
    resize(666, 499);
    setMinimumSize(0, 0);
    setMaximumSize(1024, 1024);
    auto *grid = new QGridLayout(this);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_tabWidget, 0, 0);
    grid->addWidget(m_buttonBox, 1, 0);
    setButtonBox(m_buttonBox, nullptr);
    // The panel keeps its geometry itself, under "Window" and its name.
    setRememberSize(false);
    AppSettings::instance().RestoreWindowGeometry(this);
    setWindowTitle(tr("Settings"));
    while (m_tabWidget->count() > 0)
        m_tabWidget->removeTab(0);
    addTab(new SettingsGeneralTab(this), tr("General"));
    addTab(new SettingsRecordingTab(this), tr("Recording"));
    m_servicesTab = new SettingsServicesTab(this);
    addTab(m_servicesTab, tr("Services"));
    addTab(new SettingsSoundTab(this), tr("Sound"));
    // At least as large as its pages need, also over a smaller size kept
    // from before.
    resize(size().expandedTo(minimumSizeHint()));
}

// Switches the page first, then looks for the field. An unknown key falls back to a line edit
// found on the page, and if there is none only the page changes.
void SettingsPanel::showServiceKey(const QString &key)
{
    m_tabWidget->setCurrentWidget(m_servicesTab);
    QLineEdit *line = m_servicesTab->edit(key);
    if (!line)
        line = m_servicesTab->findChild<QLineEdit *>();
    if (line)
        line->setFocus();
}

// Runs after OK and Cancel alike, so the geometry is kept either way.
SettingsPanel::~SettingsPanel()
{
    AppSettings::instance().SaveWindowGeometry(this);
}

// The list drives the writing on OK and the tab widget the display, so a page must go into both.
void SettingsPanel::addTab(BaseSettingsTab *tab, const QString &text)
{
    m_tabs.append(tab);
    m_tabWidget->addTab(tab, text);
    tab->load();
}

bool SettingsPanel::canAccept()
{
    bool restart = false;
    for (BaseSettingsTab *tab : qAsConst(m_tabs)) {
        // The pages before a refusing one have written their values already.
        if (!tab->canAccept())
            return false;
        tab->save();
        if (tab->needsRestart())
            restart = true;
    }
    // Reached only when no page refused; a single page needing a restart is enough to pass true.
    emit signal_settingsChanged(restart);
    return true;
}
