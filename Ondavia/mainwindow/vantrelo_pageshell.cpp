// Texts and small widgets around the playing stream: the HTML page shell,
// the share text, the menu of open streams, the scrobbling indicator, the
// sleep-timer button, short notices and the connection counters.
#include "mainwindow/vantrelo.h"
#include "services/systemshutdown.h"

#include "streams/appstream.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "song.h"
#include "widgets/labelclick.h"
#include "widgets/popupinfo.h"

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the texts and small widgets that tell the user about the streams: an HTML shell coloured
// from the theme, a share sentence, the menu of open streams, the scrobbling and sleep-timer
// indicators and pop-up notices. The widget methods can be called again at any change: they make
// what is lacking, reuse what exists and refresh it from the current state. Connection retries are
// counted in a map keyed by station ID, so a count outlives the stream object it began with.
constexpr const char *FixedFontList = "Segoe UI, Tahoma, Verdana, Arial, Sans-Serif";

} // namespace

// Returns the page with colours and font filled in and {BODY} left for the caller to replace. The
// markers %1 to %4 take the back, fore and accent colours, the accent twice.
QString Vantrelo::pageTemplate()
{
    const QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title></title>"),
        QStringLiteral("<style>"),
        QStringLiteral("body { font-family: {FONT_FAMILY}; font-size: {FONT_SIZE}pt; background-color: %1; "
                       "color: %2; background-image: none; background-attachment: fixed; }"),
        QStringLiteral("a:link { color: %3; text-decoration: none; }"),
        QStringLiteral("a:hover { text-decoration: underline; cursor: hand; }"),
        QStringLiteral(".tblDefault { font-family: Segoe UI, Tahoma, Verdana, Arial, Sans-Serif; font-size: 9pt; }"),
        QStringLiteral(".linkCell { color: %4; }"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("{BODY}"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    AppSettings::ThemeColorNames colours;
    // The colours are read on each call, so a page built after a theme change gets the new ones.
    AppSettings::instance().GetThemeColorNames(colours);
    QString page = lines.join(QStringLiteral("\n\t\t"))
                       .arg(colours.back, colours.fore, colours.accent, colours.accent);

    const QFont *font = appFont();
    const QString family = font ? font->family() : QString();
    QString familyText;
    QString sizeText;
    // "MS Shell Dlg" and "MS Shell Dlg 2" are Windows aliases rather than real typefaces, so they
    // get the fixed list, as does a missing font.
    if (family.isEmpty() || family.startsWith(QLatin1String("MS Shell Dlg"))) {
        familyText = QString::fromLatin1(FixedFontList);
        sizeText = QStringLiteral("9");
    } else {
        // A family name is the user's choice: quoted, and without what could
        // end the declaration or the style block.
        QString name = family;
        for (const QChar c : {QLatin1Char(';'), QLatin1Char('{'), QLatin1Char('}'), QLatin1Char('<'),
                              QLatin1Char('>'), QLatin1Char('"'), QLatin1Char('\\')})
            name.remove(c);
        familyText = QLatin1Char('"') + name + QLatin1Char('"');
        // pointSize() is -1 for a font sized in pixels; 9 is used then.
        const int points = font->pointSize();
        sizeText = QString::number(points > 0 ? points : 9);
    }
    // Done after arg(), so a "%1" inside a family name is not taken for a marker. With its braces
    // removed, the name cannot form {FONT_SIZE} either.
    page.replace(QLatin1String("{FONT_FAMILY}"), familyText);
    page.replace(QLatin1String("{FONT_SIZE}"), sizeText);
    return page;
}

QString Vantrelo::pageShellTemplate() const
{
    return pageTemplate();
}

QString Vantrelo::shareText()
{
    // With nothing playing, the user sees a message and the caller gets an empty text.
    AppStream *stream = currentStream();
    if (!stream) {
        QT_EXT::msgInformation(tr("Nothing playing"));
        return QString();
    }
    const QString song = stream->GetCurrentSong().artistTitle();
    QString text = tr("I'm listening to");
    if (!song.isEmpty())
        text += QStringLiteral(" {M} ") + tr("on");
    text += QStringLiteral(" {S}");
    // The song first: a station name that holds "{M}" stays as it is.
    text.replace(QLatin1String("{M}"), song);
    // Long station names are cut to 50 characters.
    text.replace(QLatin1String("{S}"), stream->GetDisplayName().left(50));
    text += QLatin1Char(' ') + tr("using") + QLatin1Char(' ') + QString::fromLatin1(AppTitle);
    return text;
}

// Doubles each ampersand, so "R&B" becomes "R&&B" and the menu shows "R&B".
QString Vantrelo::streamMenuText(const QString &name)
{
    QString text = name;
    // A menu entry reads "&" as the mark of its shortcut letter.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

// Refills the drop-down on the toolbar's stop-all button from the streams now open. It does
// nothing if the toolbar, the action or its button is not there.
void Vantrelo::fillStreamMenu()
{
    auto *toolBar = findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    auto *stopAll = findChild<QAction *>(QStringLiteral("actionStop_All"));
    auto *button = toolBar && stopAll ? qobject_cast<QToolButton *>(toolBar->widgetForAction(stopAll)) : nullptr;
    if (!button)
        return;
    QMenu *menu = button->menu();
    // Menu and connection are made only once; connecting on every refill would run
    // slot_stopAllMenu several times for one click.
    if (!menu) {
        menu = new QMenu(button);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(menu, &QMenu::triggered, this, &Vantrelo::slot_stopAllMenu);
    }
    menu->clear();
    QList<AppStream *> open;
    m_streams->collectOpen(open, false);
    if (open.isEmpty()) {
        // This entry carries no data, so it gives slot_stopAllMenu no stream key.
        menu->addAction(tr("Nothing playing"));
        return;
    }
    QFont bold = *appFont();
    bold.setBold(true);
    for (AppStream *stream : qAsConst(open)) {
        // The name sent by the stream comes first, with the display name as the fallback.
        QString name = stream->GetHeaderName();
        if (name.isEmpty())
            name = stream->GetDisplayName();
        QAction *action = menu->addAction(streamMenuText(name));
        if (stream == currentStream())
            action->setFont(bold);
        // The stream's key: the menu may outlive the stream.
        action->setData(streamKey(stream));
    }
}

void Vantrelo::updateScrobbleIndicator()
{
    const bool on = AppSettings::instance().GetScrobbleLastFM();
    if (auto *action = findChild<QAction *>(QStringLiteral("actionScrobble")))
        action->setChecked(on);
    QLabel *label = m_lblScrobbling;
    // The menu tick above is kept right even when the label is absent.
    if (!label)
        return;
    const QString file = on ? QStringLiteral(":/Vantrelo/Resources/lastfm.png")
                            : QStringLiteral(":/Vantrelo/Resources/lastfm_disabled.png");
    label->setPixmap(QPixmap(file).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setToolTip(on ? tr("Scrobbling enabled") : tr("Scrobbling disabled"));
}

void Vantrelo::updateSleepTimerButton()
{
    // A limit of 0 means that no timer is running.
    const bool counting = m_shutdown && m_shutdown->limit() > 0;
    if (m_sleepTimerAction)
        m_sleepTimerAction->setChecked(counting);
    if (!counting) {
        if (m_sleepTimerButton) {
            // removeWidget() only takes the button off the status bar. The delete frees it, and
            // the guarded pointer then reads as null, so the next timer makes a new button.
            statusBar()->removeWidget(m_sleepTimerButton);
            delete m_sleepTimerButton.data();
        }
        return;
    }
    // The button is made once per timer; later calls change only its icon and text.
    if (!m_sleepTimerButton) {
        m_sleepTimerButton = new QPushButton(statusBar());
        m_sleepTimerButton->setObjectName(QStringLiteral("btSleepTimer"));
        m_sleepTimerButton->setFlat(true);
        m_sleepTimerButton->setCursor(Qt::PointingHandCursor);
        statusBar()->addPermanentWidget(m_sleepTimerButton);
        connect(m_sleepTimerButton.data(), &QPushButton::clicked, this, &Vantrelo::slot_shutdownClicked);
        m_sleepTimerButton->show();
    }
    // The warning picture after a power action that the system refused.
    const QString icon = m_shutdown->lastActionFailed() ? QStringLiteral(":/Vantrelo/Resources/failed.ico")
                                                        : QStringLiteral(":/Vantrelo/Resources/shutdown.ico");
    m_sleepTimerButton->setIcon(QIcon(icon));
    updateSleepTimerText();
}

void Vantrelo::updateSleepTimerText()
{
    // Can be called without a timer or button, in which case it does nothing.
    if (!m_sleepTimerButton || !m_shutdown || m_shutdown->limit() == 0)
        return;
    m_sleepTimerButton->setText(m_shutdown->statusText());
}

void Vantrelo::showNotice(const QString &title, const QString &text, int kind, QWidget *anchor)
{
    // The notice takes its own place in the screen's corner.
    Q_UNUSED(anchor);
    // One pop-up is kept and reused, so a later notice goes to the same widget and the click is
    // connected once.
    if (!m_popupNotice) {
        m_popupNotice = new PopupWidget(this);
        m_popupNotice->setObjectName(QStringLiteral("popupNotice"));
        connect(m_popupNotice, &PopupWidget::signal_Clicked, this, &Vantrelo::slot_popupWidgetClicked);
    }
    // showMessage takes the text before the title, the reverse of this method's own order.
    m_popupNotice->showMessage(text, title, NoticeMs, kind);
}

void Vantrelo::logStreamError(AppStream *stream)
{
    if (stream)
        logConnection(stream->GetErrorText(), stream);
}

// Counts by station, not by stream object, so a new stream for the same station goes on from the
// old count. No stream or no ID gives 0.
int Vantrelo::connectRetries(AppStream *stream) const
{
    const QString id = stream ? stream->stationID() : QString();
    return id.isEmpty() ? 0 : m_connectRetries.value(id, 0);
}

void Vantrelo::countConnectRetry(AppStream *stream)
{
    const QString id = stream ? stream->stationID() : QString();
    // A station not yet in the map starts from 0, so its first retry is stored as 1.
    if (!id.isEmpty())
        m_connectRetries[id] = m_connectRetries.value(id, 0) + 1;
}

// Removes the entry, after which connectRetries returns 0 again for that station.
void Vantrelo::forgetConnectRetries(AppStream *stream)
{
    const QString id = stream ? stream->stationID() : QString();
    if (!id.isEmpty())
        m_connectRetries.remove(id);
}
