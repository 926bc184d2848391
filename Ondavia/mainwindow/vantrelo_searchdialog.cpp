// The search dialog of the File menu's "Search".
#include "mainwindow/vantrelo.h"

#include "settings/appsettings.h"
#include "search/searchdlg.h"
#include "ui_vantrelo.h"

// Runs the search dialog on the window's own history and, once accepted, follows the first that
// applies: clear the history, open the given address, or pass text and kind to playText.
void Vantrelo::slot_showSearch()
{
    SearchDlg dialog(&m_searchHistory, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.isClearRequested()) {
        m_searchHistory.clear();
        AppSettings::instance().ClearSearchHistory();
    } else if (!dialog.openAddress().isEmpty()) {
        connectURL(dialog.openAddress());
    } else {
        playText(dialog.searchText(), dialog.searchKind(), true);
    }
}
