// The help window of the Help menu.
#include "mainwindow/vantrelo.h"

#include "dialogs/helpdlg.h"
#include "ui_vantrelo.h"

void Vantrelo::setupHelp()
{
    connect(ui->actionOnline_Help, &QAction::triggered, this, &Vantrelo::slot_showOnlineHelp);
}

void Vantrelo::slot_showOnlineHelp()
{
    if (!m_helpWindow)
        m_helpWindow = new HelpDlg(nullptr, QString());
    m_helpWindow->show();
    m_helpWindow->raise();
}
