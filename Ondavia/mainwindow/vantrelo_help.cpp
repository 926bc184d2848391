// The help window of the Help menu.
#include "mainwindow/vantrelo.h"

#include "htmlviews/helpdlg.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

void Vantrelo::slot_onlineHelp()
{
    // The help pages are on the web server: without its address there is
    // nothing to show, and the status bar says which address is missing.
    if (!m_helpWindow && AppSettings::GetOnlineHelpUrl().isEmpty()) {
        showMissingServiceAddress(QStringLiteral("WebServerUrl"));
        return;
    }
    if (!m_helpWindow)
        m_helpWindow = new HelpDlg(nullptr, QString());
    m_helpWindow->show();
    m_helpWindow->raise();
}
