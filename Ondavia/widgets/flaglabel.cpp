/*
 * Shows a station's country flag and offers a menu for its place. setStream() works out the
 * picture, the information link, the search text and the country once; the tool tip and the click
 * menu then use these stored values. Stations whose location has a " - " in it get a place search
 * instead of a flag.
 */
#include "flaglabel.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "menurunner.h"
#include "settings/appsettings.h"
#include "station.h"
#include "stringhelpers.h"

#include <QAction>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QTextDocument>
#include <QUrl>

// The flags are compiled into the core library; the resource macro must be
// used outside any namespace.
static void registerFlagResources()
{
    // The initializer of a local static runs once, so later labels skip the registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(countryflags);
        return true;
    }();
    Q_UNUSED(done);
}

FlagLabel::FlagLabel(QWidget *parent) : LabelClick(parent)
{
    registerFlagResources();
}

// Takes the first two letters in lower case: a name starting with "Ru" gives "ru", one with "Sp"
// gives "es". An empty name, a single letter or a character outside a to z gives "en".
QString FlagLabel::languageCode(const QString &langFile)
{
    if (langFile.isEmpty())
        return QStringLiteral("en");
    QString code = langFile.left(2).toLower();
    if (code == QLatin1String("sp"))
        code = QStringLiteral("es");
    else if (code == QLatin1String("po"))
        code = QStringLiteral("pl");
    // It becomes the first label of a host name.
    for (const QChar c : code) {
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return QStringLiteral("en");
    }
    return code.size() == 2 ? code : QStringLiteral("en");
}

void FlagLabel::setStream(AppStream *stream)
{
    m_stream = stream;
    setCursor(Qt::PointingHandCursor);
    if (!stream)
        return;
    const BASS::Station &station = stream->GetStation();
    const QString location = station.location();
    const QString country = station.country();
    AppSettings &settings = AppSettings::instance();
    QString info;
    // Nothing of the previous station stays behind.
    m_searchText.clear();
    QLabel::clear();

    // "Berlin - Germany" has the separator at 6, so the search is for "Berlin". A location that
    // starts with the separator gives 0 and goes to the flag branch, as there is no place name
    // before it.
    const int dash = location.indexOf(QLatin1String(" - "));
    if (dash >= 1) {
        info = QT_EXT::serviceBase(settings.GetLocationSearchUrl()) + QStringLiteral("/search?query=")
               + QString::fromLatin1(QUrl::toPercentEncoding(location.left(dash)));
    } else {
        const QString state = station.countryState();
        setPixmap(QPixmap(QStringLiteral(":/Flags/Resources/Flags/") + country + QStringLiteral(".gif")));
        // A null pixmap means there is no flag picture for the country; link and search text then
        // stay empty, and the menu leaves out its information entry.
        if (!pixmap(Qt::ReturnByValue).isNull()) {
            const QString lang = languageCode(settings.GetLangFile());
            info = QStringLiteral("http://") + lang + QLatin1Char('.') + settings.GetEncyclopediaDomain().trimmed()
                   + QStringLiteral("/wiki/") + QString::fromLatin1(QUrl::toPercentEncoding(country));
            QString search;
            if (!country.isEmpty())
                search = QStringLiteral("c:") + country;
            if (!state.isEmpty()) {
                if (!search.isEmpty())
                    search += QLatin1Char('|');
                // Country "Germany" with state "Bavaria" gives "c:Germany|s:Bavaria"; without a
                // state it is "c:Germany".
                search += QStringLiteral("s:") + state;
            }
            m_searchText = search;
        }
    }
    m_infoLink = info;
    m_country = country;
}

// A name that does not look like markup is passed unescaped, because Qt shows it as plain text and
// an escaped "&" would appear as "&amp;".
bool FlagLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The country comes with the station: never read as markup.
        const QString text = Qt::mightBeRichText(m_country)
                                 ? QStringLiteral("<html>") + m_country.toHtmlEscaped() + QStringLiteral("</html>")
                                 : m_country;
        QToolTip::showText(help->globalPos(), text, this);
        event->accept();
    }
    return LabelClick::event(event);
}

void FlagLabel::mousePressEvent(QMouseEvent *event)
{
    LabelClick::mousePressEvent(event);
    // buttons() holds the whole set of pressed buttons, so a left click with another button held
    // down opens no menu.
    if (event->buttons() != Qt::LeftButton || !m_stream)
        return;
    const QString location = m_stream->GetStation().location();
    const QString clickFor = tr("Click for");

    QMenu menu(this);
    QAction *stations = menu.addAction(clickFor + QLatin1Char(' ') + tr("stations from") + QLatin1Char(' ') + location);
    menu.addSeparator();
    QAction *info = nullptr;
    if (!m_infoLink.isEmpty())
        info = menu.addAction(clickFor + QLatin1Char(' ') + tr("information about") + QLatin1Char(' ') + location);
    menu.addSeparator();
    QAction *weather = menu.addAction(QStringLiteral("Weather from ") + location);

    // Other events can run while the menu is open, and the label may be deleted by one of them.
    // self is then null, and no member may be read.
    QPointer<FlagLabel> self(this);
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    if (!self || !chosen)
        return;
    // From here on the code uses strings that setStream() stored in the label, so the stream is no
    // longer needed.
    MainWindowApi *window = mainWindowApi();
    if (chosen == stations) {
        if (!m_searchText.isEmpty() && window)
            window->searchByCountry(m_searchText, false);
    } else if (info && chosen == info) {
        openLabelLink(m_infoLink);
    } else if (chosen == weather) {
        if (window)
            window->showWeather(m_country);
    }
}
