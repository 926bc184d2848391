/*
 * Shows a station as a logo beside or above a generated HTML page, and carries out the commands
 * that the page's links name. showStation() builds the page from the station's data, keeps the
 * station in m_station and hands the page to the web view. A click on a link made by commandLink()
 * comes back to slot_linkClicked(), which takes the link apart for runCommand(), and that acts on
 * m_station. The programme text comes separately: requestOnNow() asks m_schedule, and showOnNow()
 * writes into the page already displayed. The form, vertical or horizontal, is built once and
 * kept.
 */
#include "htmlviews/stationpanel.h"

#include "core/mainwindowapi.h"
#include "desktophelpers.h"
#include "htmlviews/helpdlg.h"
#include "htmlviews/webbrowserpage.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/ccountriesfile.h"
#include "settings/clangmanager.h"
#include "widgets/labelclick.h"
#include "settings/themestylesheet.h"
#include "outsidepictures.h"

#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QPixmap>
#include <QResizeEvent>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

constexpr const char *StationPicture = ":/Vantrelo/Resources/RadioStation.png";
// The page's img tag needs the resource as a "qrc:" address, while QPixmap reads the ":/" path
// form used above.
constexpr const char *PlayPicture = "qrc:/Vantrelo/Resources/play_large.png";
const QString MiniMark = QStringLiteral("Mini");

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QFrame *sunkenLine(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(geometry);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// ---- web view and forms -----------------------------------------------------------

StationPanelWebView::StationPanelWebView(QWidget *parent)
    : AppWebBrowser(parent)
{
}

// Leaves accept as it came; the panel deals with clicks in slot_linkClicked(), through
// signal_linkClicked.
void StationPanelWebView::linkClicked(const QUrl &url, bool &accept)
{
    Q_UNUSED(url);
    Q_UNUSED(accept);
}

// The form's view starts at "about:blank": the empty page of that address
// given as text, the same page without a load through the network access.
static void showBlankPage(QWebView *view)
{
    view->setHtml(QString(), QUrl(QStringLiteral("about:blank")));
}

// Creates the widgets of the upright form as children of the panel, which therefore owns them; the
// form object just points at them. The positions are starting values that
// StationPanel::resizeEvent() replaces.
void StationPanelClass::setupUi(QWidget *panel)
{
    panel->resize(120, 384);
    panel->setWindowTitle(QStringLiteral("StationPanel"));
    panel->setStyleSheet(QStringLiteral("QWidget#StationPanel { background-color: rgb(255, 255, 255); }"));
    lblInfo = new StationPanelWebView(panel);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(0, 79, 120, 300);
    showBlankPage(lblInfo);
    lblLogo = new LabelClick(panel);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    lblLogo->setGeometry(24, 4, 64, 64);
    lblLogo->setMinimumSize(64, 64);
    lblLogo->setMaximumSize(64, 64);
    lblLogo->setText(QStringLiteral("TextLabel"));
    line = sunkenLine(panel, "line", QRect(0, 0, 120, 3));
    line_2 = sunkenLine(panel, "line_2", QRect(0, 70, 120, 3));
}

void StationPanelHorzClass::setupUi(QWidget *panel)
{
    panel->resize(486, 62);
    panel->setWindowTitle(QStringLiteral("StationPanel"));
    panel->setStyleSheet(QStringLiteral("QWidget#StationPanel { background-color: rgb(255, 255, 255); }"));
    lblInfo = new StationPanelWebView(panel);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // The x and y given here last: resizeEvent() reads them back from the view and changes its
    // width and height alone.
    lblInfo->setGeometry(80, 0, 411, 61);
    showBlankPage(lblInfo);
    lblLogo = new LabelClick(panel);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    lblLogo->setGeometry(0, 0, 71, 64);
    lblLogo->setMinimumSize(64, 64);
    lblLogo->setMaximumSize(256, 256);
    lblLogo->setText(QStringLiteral("TextLabel"));
}

// ---- panel ----------------------------------------------------------------------------

StationPanel::StationPanel(QWidget *parent, int orientation)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // The style sheets that both forms set on the panel select it by this name, so the name and
    // those selectors must change together.
    setObjectName(QStringLiteral("StationPanel"));
    setupForm(orientation);
    applyStyleSheet(this);
}

StationPanel::~StationPanel()
{
    // Deletes the form objects; at most one of them exists, and deleting null does nothing. The
    // widgets they point at are the panel's children and go with it.
    delete m_vertical;
    delete m_horizontal;
}

// Makes the address of a command link, which slot_linkClicked() splits again at "_". The command
// "search" with "Hip Hop" gives the scheme followed by "search_Hip%20Hop".
QString StationPanel::commandLink(const QString &command, const QString &argument)
{
    // "_" stays as it is: the argument ends at the next one.
    return linkScheme() + command + QLatin1Char('_') + QString::fromLatin1(QUrl::toPercentEncoding(argument));
}

// Like webView(), answers for whichever form was built, and gives null before setupForm() has run.
LabelClick *StationPanel::logoLabel() const
{
    if (m_vertical)
        return m_vertical->lblLogo;
    return m_horizontal ? m_horizontal->lblLogo : nullptr;
}

StationPanelWebView *StationPanel::webView() const
{
    if (m_vertical)
        return m_vertical->lblInfo;
    return m_horizontal ? m_horizontal->lblInfo : nullptr;
}

void StationPanel::setupForm(int orientation)
{
    // The first call decides the form for the panel's lifetime. Returning before m_orientation is
    // assigned keeps that field in step with the form that exists, which resizeEvent() relies on.
    if (m_vertical || m_horizontal)
        return;
    m_orientation = orientation;
    QString empty = WebBrowserPage::pageShell();
    empty.replace(QLatin1String("{BODY}"), QString());
    if (orientation != 0) {
        m_horizontal = new StationPanelHorzClass;
        m_horizontal->setupUi(this);
    } else {
        m_vertical = new StationPanelClass;
        m_vertical->setupUi(this);
    }
    StationPanelWebView *view = webView();
    view->markContentFromProgram();
    view->setHtml(empty, QUrl());
    LabelClick *logo = logoLabel();
    // Replaces the name and the placeholder text from setupUi(), so that the logo label is called
    // the same in both forms and starts out empty.
    logo->setObjectName(QStringLiteral("StationPanelLogo"));
    logo->clear();
    logo->setWordWrap(true);
    logo->setScaledContents(true);
    connect(view, &AppWebBrowser::signal_linkClicked, this, &StationPanel::slot_linkClicked);
    connect(logo, &QT_EXT::LabelEx::signal_setImageFinished, this, &StationPanel::slot_setImageFinished);
    connect(&m_schedule, &HttpScheduleInfo::signal_Ready, this, &StationPanel::slot_scheduleInfoReady,
            Qt::UniqueConnection);
}

// Turns names into search links joined by commas, leaving out empty names and those already on the
// page. m_shownNames is shared by the genre and the tag call: with the genres Rock and Jazz and
// the tags Jazz and Live, the tag call returns a link for Live alone. In templ, %1 is the address
// and %2 the visible text; both are escaped here.
QString StationPanel::nameLinks(const QStringList &names, const char *tag, const char *templ)
{
    Q_UNUSED(tag);
    QString result;
    for (const QString &name : names) {
        if (name.isEmpty() || m_shownNames.contains(name))
            continue;
        m_shownNames << name;
        if (!result.isEmpty())
            result += QLatin1String(", ");
        result += QString::fromLatin1(templ).arg(esc(commandLink(QStringLiteral("search"), name)), esc(name));
    }
    return result;
}

QString StationPanel::genreLinks(const Preset &station)
{
    return nameLinks(station.genreList(), "{GENRE}", "<a href=\"%1\">%2</a>");
}

QString StationPanel::tagLinks(const Preset &station)
{
    return nameLinks(station.tagList(), "{TAG}", "<a href=\"%1\">%2</a>");
}

// Writes a table row for each stream, the current one first and the others in the station's order.
// Without a current stream the result is empty, even if the station has streams.
QString StationPanel::streamRows(const Preset &station) const
{
    const QString row = QStringLiteral(
        "<tr><td><b>%1</b> (%2 kbps)</td><td><a href=\"%3\"><img width=\"16px\" height=\"16px\" src=\"%4\" "
        "title=\"%5\"></a></td></tr>");
    auto rowOf = [&](const PresetStream &stream) {
        // All five values go into a single arg() call, since stream addresses and links can hold
        // percent codes that a further call would read as place markers.
        return row.arg(esc(stream.streamTypeName()), esc(stream.bitrate()),
                       esc(commandLink(QStringLiteral("play"), stream.streamId())), QString::fromLatin1(PlayPicture),
                       esc(stream.url()));
    };
    QString rows;
    const PresetStreamPtr current = station.currentStream();
    if (!current)
        return rows;
    rows += rowOf(*current);
    for (const PresetStreamPtr &stream : station.streams()) {
        // Compared by id and not by pointer, so a separate object with the current stream's id is
        // not listed a second time.
        if (stream && stream->streamId() != current->streamId())
            rows += rowOf(*stream);
    }
    return rows;
}

// Builds the page body for the upright form, with its tables one below the other. It cannot be
// const, because genreLinks() and tagLinks() record the names they show.
QString StationPanel::verticalBody(const Preset &station, const QString &flag)
{
    QString body = QStringLiteral(
        "<table style=\"margin-left: -8px; margin-top: -8px;\" class=\"tblDefault\" width=\"100%\">");
    body += QStringLiteral("<tr><td><b>%1</b></td></tr>").arg(esc(station.stationName()));
    body += QStringLiteral("<tr><td><img src=\"%1\" width=\"24px\" height=\"16px\"/></td></tr>").arg(esc(flag));
    // Genres go before tags: a name found in both is then shown as a genre and dropped from the
    // tags.
    body += QStringLiteral("<tr><td class=\"linkCell\">%1").arg(genreLinks(station));
    const QString tags = tagLinks(station);
    if (!tags.isEmpty())
        body += QStringLiteral(", %1").arg(tags);
    body += QStringLiteral("</td></tr></table>");
    body += QStringLiteral("<table style=\"margin-left: -8px; margin-top: 4px;\" class=\"tblDefault\">")
        + streamRows(station) + QStringLiteral("</table>");
    body += QStringLiteral("<table style=\"margin-left: -8px; margin-top: 4px;\" class=\"tblDefault\">");
    // The link carries the station's id, but runCommand() does not read it for "menu"; it opens
    // the menu for m_station.
    if (station.isFavorite())
        body += QStringLiteral("<tr><td><button><a href=\"%1\" class=\"clsButton\">%2</a></button></td></tr>")
                    .arg(esc(commandLink(QStringLiteral("menu"), station.stationId())), esc(tr("Options")));
    body += QStringLiteral("<tr colspan=\"2\"><td><i>%1</i></td></tr>").arg(esc(station.comment()));
    // showOnNow() finds this empty cell by its id, so the id must stay the same there and in both
    // bodies.
    body += QStringLiteral("<tr colspan=\"2\"><td id=\"idOnNow\"></td></tr></table>");
    return body;
}

// Builds the body for the flat form: the same content as verticalBody(), but set side by side as
// cells of one outer table row. The genres have to come before the tags here too.
QString StationPanel::horizontalBody(const Preset &station, const QString &flag)
{
    QString body = QStringLiteral(
        "<table width=\"100%\" border=\"0\"><tr><td valign=\"top\"><table class=\"tblDefault\" border=\"0\">");
    body += QStringLiteral("<tr><td><b>%1</b></td></tr>").arg(esc(station.stationName()));
    body += QStringLiteral("<tr><td><img src=\"%1\" width=\"24px\" height=\"16px\"/></td></tr>").arg(esc(flag));
    body += QStringLiteral("<tr><td class=\"linkCell\">%1").arg(genreLinks(station));
    const QString tags = tagLinks(station);
    if (!tags.isEmpty())
        body += QStringLiteral(", %1").arg(tags);
    body += QStringLiteral("</td></tr></table>");
    body += QStringLiteral("</td><td valign=\"top\"><table class=\"tblDefault\" border=\"0\">") + streamRows(station)
        + QStringLiteral("</table>");
    body += QStringLiteral("</td><td valign=\"top\"><table class=\"tblDefault\" border=\"0\"><tr><td valign=\"top\">"
                           "<i>%1</i></td><td id=\"idOnNow\"></td></tr></table>")
                .arg(esc(station.comment()));
    if (station.isFavorite())
        body += QStringLiteral("</td><td valign=\"top\"><table class=\"tblDefault\" border=\"0\">"
                               "<tr><td><button><a href=\"%1\" class=\"clsButton\">%2</a></button></td></tr>"
                               "</table></td>")
                    .arg(esc(commandLink(QStringLiteral("menu"), station.stationId())), esc(tr("Options")));
    body += QStringLiteral("</td></tr></table>");
    return body;
}

// Chooses the logo. A station that is no favorite goes straight to its logo location. A favorite
// tries its stored picture, then the local file, then the location, and the built-in picture
// stands in when none of these has filled the pixmap.
void StationPanel::showLogo(const Preset &station)
{
    LabelClick *label = logoLabel();
    if (!label)
        return;
    if (!station.isFavorite()) {
        const QString location = station.logoPath(false);
        if (!location.isEmpty())
            label->setImage(location);
        return;
    }
    QPixmap picture = station.logoPixmap();
    if (picture.isNull()) {
        const QString local = station.logoPath(true);
        if (!local.isEmpty())
            QT_EXT::loadOutsidePixmapFile(picture, local);
    }
    if (picture.isNull()) {
        const QString location = station.logoPath(false);
        if (location.isEmpty())
            picture.load(QString::fromLatin1(StationPicture));
        else
            label->setImage(location);
    }
    // After setImage() the pixmap is still null, so the label gets the built-in picture right
    // after that call.
    if (picture.isNull())
        picture.load(QString::fromLatin1(StationPicture));
    label->setPixmap(picture);
}

void StationPanel::showStation(const QSharedPointer<Preset> &station, int orientation)
{
    setupForm(orientation);
    // A null station still gets the form built, but leaves the current page, logo and m_station as
    // they are.
    if (!station)
        return;
    QString page = WebBrowserPage::pageShell();
    // The extra rules go in directly behind the shell's opening style tag; a shell without exactly
    // that tag would come out without them.
    page.replace(QLatin1String("<style>"),
                 QStringLiteral("<style>a.clsButton:link { color: black; text-underline: none; } a:focus { "
                                "outline-style: solid; outline-color: #F1CA7E; outline-width: 1px; }\n"
                                " .imgMenu { width: 16px; height 16px; }"));
    // Has to happen before the body is built, or names linked on the previous station's page would
    // be missing from this one.
    m_shownNames.clear();
    showLogo(*station);
    const QString flag = AppSettings::instance().GetFlagPath(station->country(), true);
    QString body;
    // The body follows the argument, while the form follows the first setupForm() call, so callers
    // need to pass the orientation the panel was created with. A value other than 0 or 1 gives an
    // empty body.
    if (orientation == 0)
        body = verticalBody(*station, flag);
    else if (orientation == 1)
        body = horizontalBody(*station, flag);
    page.replace(QLatin1String("{BODY}"), body);
    m_pageHtml = page;
    // Changes together with the page: showOnNow() and runCommand() take m_station for the station
    // whose page is on display.
    m_station = station;
    if (StationPanelWebView *view = webView()) {
        view->markContentFromProgram();
        view->setHtml(page, QUrl());
    }
}

void StationPanel::requestOnNow(const QSharedPointer<Preset> &station)
{
    if (!station)
        return;
    // A result of 0 ends the request with the cell untouched. Otherwise the cell reads
    // "Downloading..." until slot_scheduleInfoReady() brings the text.
    if (m_schedule.requestMini(station) == 0)
        return;
    station->setOnNow(tr("Downloading") + QStringLiteral("..."));
    showOnNow(station);
}

void StationPanel::showOnNow(const QSharedPointer<Preset> &station)
{
    // Only the page of that very station takes its text.
    if (!station || !m_station || station->stationId() != m_station->stationId())
        return;
    StationPanelWebView *view = webView();
    if (!view || !view->page() || !view->page()->currentFrame())
        return;
    // A page without this cell, such as the empty one set by setupForm(), simply takes no text;
    // the station still holds it.
    QWebElement cell = view->page()->currentFrame()->findFirstElement(QStringLiteral("#idOnNow"));
    if (!cell.isNull())
        cell.setInnerXml(station->onNow());
}

void StationPanel::slot_scheduleInfoReady(const QSharedPointer<Preset> &station)
{
    // Other stations reported by m_schedule pass without touching the page; showOnNow() then
    // checks that the station is the displayed one.
    if (station && station->onNext() == MiniMark)
        showOnNow(station);
}

void StationPanel::slot_setImageFinished(const QString &url)
{
    Q_UNUSED(url);
}

void StationPanel::slot_linkClicked(const QUrl &url, bool &accept)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!text.contains(QLatin1String("vtr://"))) {
        accept = false;
        // Only web pages leave the program; a refusal is said.
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            QT_EXT::openUrl(url.toString());
        else if (MainWindowApi *window = mainWindowApi())
            window->showStatusMessage(refusedLinkText(url.toString()), 5000);
    } else {
        // The text is split while still encoded and the argument decoded afterwards. From
        // "search_Hip%20Hop" behind the scheme, runCommand() gets the scheme with "search" as its
        // word and "Hip Hop" as its argument. A link without "_" runs nothing.
        const QStringList pieces = text.split(QLatin1Char('_'));
        if (pieces.size() >= 2)
            runCommand(pieces.at(0), QUrl::fromPercentEncoding(pieces.at(1).toUtf8()));
    }
    // Sent after every click, also for outside and refused links; the pointer is null while no
    // station has been shown.
    emit signal_streamChanged(m_station.data());
}

// Finds the command inside the word, which still has the link's scheme in front, and carries it
// out on the displayed station. An unknown word or a panel without a station does nothing.
void StationPanel::runCommand(const QString &word, const QString &argument)
{
    // The order matters, since the first name contained in the word wins: "editschedule" also
    // contains "edit" and "schedule", and "searchcountry" contains "search", so the longer names
    // must stay ahead.
    static const char *const commands[] = {"play", "editschedule", "searchcountry", "search", "menu",
                                           "edit", "schedule", "onnow", "update"};
    const QString rest = word.mid(1);
    QString command;
    for (const char *name : commands) {
        if (rest.contains(QLatin1String(name))) {
            command = QString::fromLatin1(name);
            break;
        }
    }
    if (command.isEmpty() || !m_station)
        return;
    // The station stays alive for the whole command, whatever the window
    // does with the panel meanwhile.
    const QSharedPointer<Preset> station = m_station;
    MainWindowApi *window = mainWindowApi();
    if (command == QLatin1String("play")) {
        // The id is looked up in upper case: "ab12" in a link is searched for as "AB12". An id the
        // station does not know leaves its current stream unchanged.
        const QString id = argument.toUpper();
        if (!station->findStream(id))
            return;
        // Set before the window is called, so that connectPreset() receives the station with the
        // chosen stream; without a window the choice still stays with the station.
        station->setCurrentStream(id);
        if (window) {
            window->connectPreset(*station, true, true);
            window->spreadStationUpdate(*station);
        }
    } else if (command == QLatin1String("editschedule")) {
        if (window)
            window->editStationSchedules(*station);
    } else if (command == QLatin1String("searchcountry")) {
        countryMenu(argument);
    } else if (command == QLatin1String("search")) {
        // A copy, because originalGenre() works on the string it is given, and the search uses
        // what that call leaves in it.
        QString genre = argument;
        CLangManager::instance().originalGenre(genre);
        if (window)
            window->searchText(genre);
    } else if (command == QLatin1String("menu")) {
        // The list beside the panel selects the station and opens its menu.
        if (window && m_stationList)
            window->showStationListMenu(*station, m_stationList, true);
    } else if (command == QLatin1String("edit")) {
        if (window)
            window->showStationProperties(*station, false);
    } else if (command == QLatin1String("schedule")) {
        if (window)
            window->addSchedule(*station);
    } else if (command == QLatin1String("onnow")) {
        requestOnNow(station);
    } else if (command == QLatin1String("update")) {
        if (window)
            window->lookUpStation(*station, true);
    }
}

// Offers a search or the local time for a country. Both use the name that translateCountry()
// returns, not the one from the link, and if neither action comes back from the menu nothing
// happens.
void StationPanel::countryMenu(const QString &country)
{
    QMenu menu(this);
    QAction *search = menu.addAction(tr("Search"));
    menu.addSeparator();
    QAction *localTime = menu.addAction(tr("Show local time"));
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    const QString name = CLangManager::instance().translateCountry(country);
    if (chosen == search) {
        if (MainWindowApi *window = mainWindowApi())
            window->searchByCountry(name, false);
    } else if (chosen == localTime) {
        // The country's page of the world-time site, in a help window.
        const NS_COUNTRIES::CountryApp *found = AppSettings::instance().GetCountriesFile().findCountry(name);
        const QString site = AppSettings::instance().GetWorldTimeUrl();
        // The window opens only for a country found in the countries file and with a site
        // configured; exec() then holds this method until it is closed.
        if (found && !site.isEmpty()) {
            HelpDlg page(this, site + QStringLiteral("/mobile/mobile_time_in_%1.aspx").arg(found->code()));
            page.exec();
        }
    }
}

void StationPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    if (m_orientation == 0) {
        if (!m_vertical)
            return;
        m_vertical->line->setGeometry(0, 0, w, 3);
        // Centres the logo, whose width is 64, as long as the left margin is at most 64. A width
        // of 120 gives 28 and 193 gives 64; from 194 on the margin would be 65 or more and falls
        // back to 28.
        int left = (w - 64) / 2;
        if (left > 64)
            left = 28;
        const QRect logo(left, 6, 64, 64);
        m_vertical->lblLogo->setGeometry(logo);
        // The logo fills rows 6 to 69, so the line starts at 71 and the view at 75, with one free
        // row before each.
        const int lineTop = logo.top() + logo.height() - 1 + 2;
        m_vertical->line_2->setGeometry(0, lineTop, w, 3);
        const int viewTop = lineTop + 3 - 1 + 2;
        const QRect own = geometry();
        const int bottom = own.top() + own.height() - 1;
        // The lower bound of 0 keeps the height from turning negative when the panel is too short
        // for the logo and the line.
        m_vertical->lblInfo->setGeometry(0, viewTop, w, qMax(0, bottom - viewTop + 1));
    } else {
        if (!m_horizontal)
            return;
        // Centred vertically even when the panel is lower than the logo: at a height of 62 the y
        // is -9, and the logo is cut by 9 pixels at the top and at the bottom.
        m_horizontal->lblLogo->setGeometry(0, (h - 80) / 2, 80, 80);
        StationPanelWebView *view = m_horizontal->lblInfo;
        // The view runs from its fixed x to 2 pixels before the right edge; with x at 80, a panel
        // 486 wide leaves it 404.
        view->setGeometry(view->x(), view->y(), w - view->x() - 2, h);
    }
}
