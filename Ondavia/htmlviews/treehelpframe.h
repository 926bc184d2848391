#pragma once

#include "htmlviews/treerefreshbrowserframe.h"

#include <QString>
#include <QUrl>

class AppWebBrowser;

// The browser's "Keyboard" page: key_help.html from the program's html
// folder, with each shortcut's description written in the user's language.
// The page carries the layout and the keys; it defines setText(id, text)
// and one element per description id.
class TreeHelpFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT
public:
    explicit TreeHelpFrame(QWidget *parent = nullptr);

    void initPanel() override;
    // No refresh: the page is the program's own.
    void refresh() override;

    struct Row
    {
        const char *id;
        const char *text;
    };
    // The descriptions, in the order they are written.
    static const QList<Row> &rows();
    // The script that puts a text into the page's element: both values as
    // JavaScript string literals, so any character of a translation stays
    // as it is.
    static QString setTextScript(const QString &id, const QString &text);
    void setElementText(AppWebBrowser *view, const QString &id, const QString &text);

    AppWebBrowser *webView() const { return m_view; }

    // A key of the page ("key:" and its key sequence, "Ctrl+F2") as a key
    // and its modifiers; false for another link.
    static bool keyOfLink(const QUrl &url, int &key, Qt::KeyboardModifiers &modifiers);

signals:
    // A key shown on the page was clicked: the window runs its row.
    void signal_keyChosen(int key, int modifiers);

public slots:
    void slot_PageLoadFinished(AppWebBrowser *view);
    void slot_linkClicked(const QUrl &url, bool &accept);

private:
    AppWebBrowser *m_view = nullptr;
    bool m_helpLoaded = false;
};
