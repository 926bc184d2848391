/*
 * Shows a local page of keyboard shortcuts and lets a click on a key act like the key. initPanel
 * loads the page once; when a load finishes, the texts from rows() are translated and written into
 * the page's elements by script. A click on a "key:" link is decoded into a key and its modifiers
 * and sent out as signal_keyChosen, while other links pass through untouched.
 */
#include "treehelpframe.h"

#include "widgets/appwebbrowser.h"
#include "settings/appsettings.h"
#include "settings/themestylesheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QUrl>

TreeHelpFrame::TreeHelpFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent, 0)
{
    setObjectName(QStringLiteral("TreeHelpFrame"));
    m_view = new AppWebBrowser(this);
    m_view->setObjectName(QStringLiteral("keyHelpView"));
    setMainWidget(m_view);
    applyStyleSheet(this);
    // Connected here, before initPanel starts the load, so the end of the first load is not
    // missed.
    connect(m_view, &AppWebBrowser::signal_PageLoadFinished, this, &TreeHelpFrame::slot_PageLoadFinished);
    connect(m_view, &AppWebBrowser::signal_linkClicked, this, &TreeHelpFrame::slot_linkClicked);
}

// Writes key and modifiers only when it returns true; on false the caller's values are unchanged.
bool TreeHelpFrame::keyOfLink(const QUrl &url, int &key, Qt::KeyboardModifiers &modifiers)
{
    if (url.scheme() != QLatin1String("key"))
        return false;
    const QKeySequence sequence = QKeySequence::fromString(url.path(), QKeySequence::PortableText);
    if (sequence.isEmpty())
        return false;
    // Qt packs key and modifiers into one number, and the mask splits them. For "key:Ctrl+F2" it
    // is 0x05000031: the part outside the mask, 0x01000031, is F2, and the part inside,
    // 0x04000000, is Ctrl. Of a sequence of several chords, the first is used.
    const int combined = sequence[0];
    key = combined & ~int(Qt::KeyboardModifierMask);
    modifiers = Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask));
    return true;
}

void TreeHelpFrame::slot_linkClicked(const QUrl &url, bool &accept)
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // Not a key link: accept keeps the value it came with.
    if (!keyOfLink(url, key, modifiers))
        return;
    // The page stays; the key acts.
    accept = false;
    emit signal_keyChosen(key, int(modifiers));
}

// Built on the first call and shared from then on. The texts are only marked for translation here;
// slot_PageLoadFinished translates them when it writes them. An id must match an element of the
// page, so a new row needs one there too.
const QList<TreeHelpFrame::Row> &TreeHelpFrame::rows()
{
    static const QList<Row> table = {
        {"idShowFilterBox", QT_TR_NOOP("Quick search")},
        {"idShowSearchBox", QT_TR_NOOP("Show search box")},
        {"idNextStream", QT_TR_NOOP("Next stream")},
        {"idPrevStream", QT_TR_NOOP("Previous stream")},
        {"idRefresh", QT_TR_NOOP("Refresh")},
        {"idVolumeMute", QT_TR_NOOP("Toggle volume mute")},
        {"idLowerVolume", QT_TR_NOOP("Lower volume")},
        {"idIncVolume", QT_TR_NOOP("Increase volume")},
        {"idPlayStation", QT_TR_NOOP("Start playing")},
        {"idClearFilter", QT_TR_NOOP("Clear filter")},
        {"idRecord", QT_TR_NOOP("Start recording")},
        {"idShowTopPresets", QT_TR_NOOP("Show top presets menu")},
        {"idShowRecentlyPlayed", QT_TR_NOOP("Show recently played menu")},
        {"idHelp", QT_TR_NOOP("Help")},
        {"idUrlOrSearch", QT_TR_NOOP("URL or search")},
        {"idAddFavorite", QT_TR_NOOP("Add to favorites")},
        {"idMinimizeToTray", QT_TR_NOOP("Minimize to tray")},
        {"idPlayFavorite", QT_TR_NOOP("Play favorite 1 to 9 (Ctrl+1 ... Ctrl+9)")},
        {"idRandomStation", QT_TR_NOOP("Play a random station")},
        {"idControlPanel", QT_TR_NOOP("Control panel at the top or bottom")},
        {"idPanelBack", QT_TR_NOOP("Back to the previous panel")},
        {"idPause", QT_TR_NOOP("Pause or resume a local file")},
        {"idNextFavoritesView", QT_TR_NOOP("Favorites: the next view (list or grid)")},
        {"idQuit", QT_TR_NOOP("Quit")},
    };
    return table;
}

void TreeHelpFrame::initPanel()
{
    // A second call does not load the page again. Without a main widget nothing is marked as
    // loaded, so a later call can still do it.
    if (m_helpLoaded || !mainWidget())
        return;
    setHeaderText(QStringLiteral("%1 %2").arg(tr("Keyboard"), tr("Shortcuts")));
    const QString path = AppSettings::instance().GetHtmlFilePath(QStringLiteral("key_help.html"));
    m_view->load(QUrl::fromLocalFile(path));
    m_helpLoaded = true;
}

void TreeHelpFrame::refresh()
{
}

QString TreeHelpFrame::setTextScript(const QString &id, const QString &text)
{
    // A JSON array's members are valid JavaScript literals once the two
    // line separators JSON leaves raw are escaped.
    QString args = QString::fromUtf8(QJsonDocument(QJsonArray{id, text}).toJson(QJsonDocument::Compact));
    args.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    args.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    // Dropping the array's two brackets leaves an argument list: ["idHelp","Help"] becomes
    // setText("idHelp","Help"). Quotes and backslashes in a text are already escaped by the JSON
    // step.
    return QStringLiteral("setText(") + args.mid(1, args.size() - 2) + QLatin1Char(')');
}

void TreeHelpFrame::setElementText(AppWebBrowser *view, const QString &id, const QString &text)
{
    if (view)
        view->evaluateJavaScript(setTextScript(id, text));
}

// Runs after every load, because a freshly loaded page has lost the texts written into the one
// before it.
void TreeHelpFrame::slot_PageLoadFinished(AppWebBrowser *view)
{
    for (const Row &row : rows())
        setElementText(view, QLatin1String(row.id), tr(row.text));
}
