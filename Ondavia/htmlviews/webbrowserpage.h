#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "widgets/appwebbrowser.h"

class QAction;
class QMenu;

// The base of every HTML list view of the program (station lists, track
// history, album and weather panels, ...). A derived view builds its page as
// HTML text from templates whose tags in braces stand for values, shows it
// here and hears of the user's clicks through internal links:
//
//     <base>_<command>_<id>       e.g. "http://ondavia.invalid/_cmd1_3"
//
// The base reserves "cmd1" (show page), "cmd9" (sort menu), "cmd10" (filter
// menu) and "cmd11" (clear all filters); every view gives its own numbers a
// meaning. Ids are percent-encoded, "_" included, wherever they enter a link
// or an element id, so an id never splits a link; parseLink() hands them
// back decoded. Links that do not begin with the base leave the program:
// http, https and mailto go to the desktop browser, the view never follows
// them itself.
class WebBrowserPage : public AppWebBrowser
{
    Q_OBJECT
public:
    explicit WebBrowserPage(QWidget *parent = nullptr);
    ~WebBrowserPage() override;

    // ---- internal links ------------------------------------------------------
    // The fixed base of every internal link; its host names no real server.
    static QString linkBase();
    // Whether a link text is one of the program's own (it begins with the base).
    static bool isInternalLink(const QString &url);
    // base, "_", command, "_", the encoded id.
    static QString internalLink(const QString &command, const QString &id);
    // An id as it is written into an href. The web engine normalises the
    // addresses it reports ("%5F" comes back as "_"), so the percent-encoded
    // id is encoded once more; decodeLinkId() undoes both.
    static QString encodeLinkId(const QString &id);
    static QString decodeLinkId(const QString &encoded);
    // An id as it is written into an element id: percent-encoded, "_"
    // included, so "prefix_id" splits at its first "_" again.
    static QString encodeElementId(const QString &id);
    // "prefix_" and the encoded id: the element id of a row or a cell.
    static QString elementId(const QString &prefix, const QString &id);
    // A CSS selector ("#...") that finds exactly the element with that id,
    // whatever characters it holds.
    static QString idSelector(const QString &elementId);
    // A text as the inside of a script string between apostrophes: "\\", "'",
    // line breaks, U+2028/2029 and "</" escaped.
    static QString scriptString(const QString &text);

    // ---- tags -----------------------------------------------------------------
    // h = h * 101 + c over the bytes of the tag (signed), wrapping; 0 for none.
    static qint32 tagHash(const char *tag);

    // ---- paging ---------------------------------------------------------------
    int rowsPerPage() const { return m_rowsPerPage; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    int firstRowOfPage(int page) const { return (page - 1) * m_rowsPerPage; }
    // Stores a new rows-per-page (at least 1); with redraw, a loaded page is
    // drawn again.
    void setItemsPerPage(int rows, bool redraw);

    // The filled page buffer, the found-count text and the rest of the
    // state derived views and tests read.
    void setFoundCountText(const QString &text) { m_foundCountText = text; }
    const QString &loadingMessage() const { return m_loadingMessage; }
    void setLoadingMessageText(const QString &text) { m_loadingMessage = text; }
    QAction *clearFiltersAction() const { return m_clearFiltersAction; }
    const QList<QAction *> &sortActions() const { return m_sortActions; }
    QString &pageBuffer() { return m_pageBuffer; }

    // The page shell every page is wrapped in: the main window's page
    // template, or a plain one while there is no window; "{BODY}" marks the
    // place of the body.
    static QString pageShell();

    virtual int pageCount(int rows);
    virtual void buildPageLinks(QString &html, int pages, int current);
    virtual void appendSortFilterBar(QString &html);
    virtual void showPage(int page, bool force);
    virtual void handleLink(const QString &url, bool &accept);
    virtual void replaceTagWithLink(QString &html, const char *tag, const QString &command, const QString &id);
    virtual void replaceTagWithId(QString &html, const char *tag, const QString &prefix, const QString &id);
    virtual void pageTitle(int page, QString &title);
    virtual QString filterTitle(QAction *action = nullptr);
    virtual bool isFiltered();
    // Splits an internal link into command and (decoded) id; a text without
    // the base leaves both as they were.
    virtual void parseLink(const QString &url, QString &command, QString &id);
    virtual void showEmptyPage();
    virtual void showBody(const QString &body);
    virtual void showNothingFound();
    virtual void showLoadingPage();
    virtual void setLoadingMessage(const QString &text, bool addDots);
    virtual void setPageHtml(const QString &html);
    virtual void showFilterMenu(const QString &id);
    virtual void showSortMenu(const QString &id);
    virtual void sortBy(QAction *action);
    virtual void prepareFilterAction(QAction *action);
    virtual void applyFilter(QAction *action);
    virtual void clearFilters();
    virtual QString &replaceTag(QString &html, const char *tag, const QString &value);
    virtual QString resourceUrl(const QString &fileName);

    void linkClicked(const QUrl &url, bool &accept) override;

public slots:
    void slot_SortMenu(QAction *action);
    void slot_FilterSubMenu(QAction *action);
    void slot_setBodyFocus();

protected:
    const QString m_emptyText;
    QList<QAction *> m_sortActions;
    QHash<int, QMenu *> m_filterMenus;
    QString m_foundCountText;
    QString m_menuLinkCommand;
    QString m_loadingMessage;
    QString m_pageBuffer;
    QAction *m_clearFiltersAction = nullptr;
    int m_currentPage = 0;
    int m_rowsPerPage = 10;
    const QString m_pagingPlaceholder = QStringLiteral("{REFRESH}");

private:
    // After a replaced page's successor loaded: the engine's memory caches go.
    void releaseReplacedPage();
    static constexpr int ReplacedPagesPerRelease = 3;
    int m_pagesShown = 0;
    int m_replacedSinceRelease = 0;
    bool m_releaseOnLoad = false;
};
