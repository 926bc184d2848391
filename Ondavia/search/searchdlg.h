#pragma once

#include "basedialog.h"
#include "settings/searchhistory.h"

#include <QMenu>
#include <QString>

namespace Ui {
class SearchDlgClass;
}
class QAction;
class QToolButton;
class SearchComboBox;

// "URL or search": the user types a search text or a station address and
// picks what to do with it. The dialog searches nothing: the owner reads
// the choice after OK (isClearRequested first, then openAddress, then the
// kind and the text).
//
// Search kinds, the prefixes the window's text entry puts before the text:
// none (by name), "g:" genre, "c:" country, "s:" country state, "m:"
// comment, "u:" address, "w:" web site, "t:" tags, "sc:" Shoutcast.
class SearchDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    SearchDlg(SavedSearchList *historyList, QWidget *parent = nullptr);
    ~SearchDlg() override;

    virtual bool hasText() const;

    void setSearchText(const QString &text);
    bool isClearRequested() const { return clearRequested; }
    QString openAddress() const { return m_openAddress; }
    QString searchKind() const { return m_searchKind; }
    QString searchText() const { return m_searchWords; }

    SearchComboBox *searchBox() const;
    QToolButton *searchButton() const;
    QMenu *searchByMenu() { return &searchMenu; }

public slots:
    void slot_Play();
    void slot_Search();
    void slot_Cancel();
    void slot_searchByName();
    void slot_searchByGenre();
    void slot_searchByTags();
    void slot_searchByAll();
    void slot_searchByComment();
    void slot_searchByCountry();
    void slot_searchByCountryState();
    void slot_searchByURL();
    void slot_searchByWebsite();
    void slot_searchShoutcast();
    void slot_openURL();
    void slot_clearSearchHistory();
    void slot_searchByLastFMArtist();
    void slot_searchByLastFMTag();
    void slot_searchReturnPressed();

protected:
    // The arrow of the Search button shows its menu through the program's
    // menu runner.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every choice closes the dialog through here.
    void finishChoice();
    void chooseKind(const QString &kind);
    void chooseAddress(const QString &address);
    QString boxText() const;

    Ui::SearchDlgClass *m_form;
    SavedSearchList *historyList;
    QString m_openAddress;
    QString m_searchKind;
    QString m_searchWords;
    bool clearRequested = false;
    // A choice was made: a second Enter of the same key press (the combo
    // box hands Enter back to its line edit) changes nothing.
    bool answered = false;

    QAction *actionByName = nullptr;
    QAction *actionByGenre = nullptr;
    QAction *actionByCountry = nullptr;
    QAction *actionByCountryState = nullptr;
    QAction *actionByComment = nullptr;
    QAction *actionByURL = nullptr;
    QAction *actionByWebsite = nullptr;
    QAction *actionShoutcast = nullptr;
    QAction *actionOpenURL = nullptr;
    QAction *actionClearHistory = nullptr;
    QMenu searchMenu;
};
