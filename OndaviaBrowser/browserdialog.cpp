/*
 * Joins the link to the main program with the browser and its status line, in one window that
 * remembers its place. Stations the browser finds go out through sendStreamItem, while pages to
 * open, refusals and the close command come back from the link as signals. The saved placement is
 * read at the end of the constructor, after the minimum size is fixed, and written in done, which
 * QDialog also runs when a visible window is closed or Escape is pressed.
 */
#include "browserdialog.h"

#include "appbrowser.h"
#include "browsersettings.h"
#include "desktophelpers.h"
#include "helperlink.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The window's show states as they are stored.
constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;
constexpr int ShowMaximized = 3;
} // namespace

BrowserDialog::BrowserDialog(QWidget *parent)
    : QDialog(parent), m_link(new HelperLink(this)), m_browser(new AppBrowser(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("BrowserDialog"));
    setWindowTitle(QStringLiteral("Ondavia Browser"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(2);
    layout->addWidget(m_browser, 1);
    layout->addWidget(m_status);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_browser->setStatusLine(m_status);
    resize(900, 700);
    // No smaller than at start: the size it opens with before the saved
    // placement, so a window made larger can be made smaller again.
    setMinimumSize(size());

    connect(m_browser, &AppBrowser::signal_station, this, &BrowserDialog::sendStreamItem);
    // A page's title does not reach the window: the fixed name is set again at each change.
    connect(m_browser, &BrowserView::titleChanged, this, [this](const QString &) {
        setWindowTitle(QStringLiteral("Ondavia Browser"));
    });
    connect(m_link, &HelperLink::signal_replyEndpointSet, this, [this] { QT_EXT::bringToFront(this); });
    connect(m_link, &HelperLink::signal_openPage, m_browser, &BrowserView::navigate);
    connect(m_link, &HelperLink::signal_pageRefused, m_browser, &AppBrowser::showStatus);
    connect(m_link, &HelperLink::signal_sendFailed, m_browser, &AppBrowser::showStatus);
    connect(m_link, &HelperLink::signal_close, this, &QDialog::close);
    // Must follow setMinimumSize: with the saved size already in force, that size would become the
    // smallest one allowed.
    restorePlacement();
}

BrowserDialog::~BrowserDialog() = default;

void BrowserDialog::sendStreamItem(const StreamItem &item)
{
    QString why;
    // sendStation fills in the reason when it returns false, and the user reads it on the status
    // line.
    if (!m_link->sendStation(item, &why))
        m_browser->showStatus(why);
}

void BrowserDialog::accept()
{
    // Enter in the page or the address box never closes the window.
}

void BrowserDialog::done(int result)
{
    // Saved while the window is still shown, before QDialog hides it, so its state and rectangle
    // are those the user left.
    savePlacement();
    QDialog::done(result);
}

// Right and bottom are left plus width and top plus height, one more than QRect's own right() and
// bottom(). A window at 100,50 of 900 by 700 gives "100,50,1000,750,1,0" in the normal state.
QString BrowserDialog::placementText(const QRect &normal, int showCommand)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(normal.left())
        .arg(normal.top())
        .arg(normal.left() + normal.width())
        .arg(normal.top() + normal.height())
        .arg(showCommand)
        .arg(0);
}

// Reads back what placementText writes: "100,50,1000,750,1,0" gives a rectangle at 100,50 of 900
// by 700. The show state and flags must be there but are not used, and text after the sixth number
// is ignored. An empty or reversed rectangle is refused. With a null pointer the text is only
// checked.
bool BrowserDialog::parsePlacement(const QString &text, QRect *normal)
{
    static const QRegularExpression six(
        QStringLiteral("^\\s*(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)"));
    const QRegularExpressionMatch match = six.match(text);
    if (!match.hasMatch())
        return false;
    const int left = match.captured(1).toInt();
    const int top = match.captured(2).toInt();
    const int right = match.captured(3).toInt();
    const int bottom = match.captured(4).toInt();
    if (right <= left || bottom <= top)
        return false;
    if (normal)
        *normal = QRect(left, top, right - left, bottom - top);
    return true;
}

void BrowserDialog::restorePlacement()
{
    auto settings = BrowserSettings::open();
    const QString text =
        settings->value(QStringLiteral("%1/%2").arg(QLatin1String(PlacementSection), QLatin1String(PlacementEntry)))
            .toString();
    // Without a usable text the window keeps the size set in the constructor.
    QRect normal;
    // Whatever state was saved, the window comes back in its normal state.
    // The rectangle is the window's inside, as saved.
    if (parsePlacement(text, &normal))
        setGeometry(normal);
}

void BrowserDialog::savePlacement()
{
    if (m_saved)
        return;
    // The first save counts; a further done() on the same window writes nothing.
    m_saved = true;
    // A maximised or minimised window saves the rectangle it would return to, not the one it fills
    // now; geometry() stands in when Qt knows no such rectangle.
    const QRect normal = (isMaximized() || isMinimized()) && normalGeometry().isValid() ? normalGeometry() : geometry();
    // Maximised is tested first, so a window that is both maximised and minimised is stored as 3.
    const int show = isMaximized() ? ShowMaximized : isMinimized() ? ShowMinimized : ShowNormal;
    auto settings = BrowserSettings::open();
    settings->setValue(QStringLiteral("%1/%2").arg(QLatin1String(PlacementSection), QLatin1String(PlacementEntry)),
                       placementText(normal, show));
    settings->beginGroup(QStringLiteral("BrowserDialog"));
    settings->setValue(QStringLiteral("wp.showCmd"), show);
    settings->setValue(QStringLiteral("wp.flags"), 0);
    settings->setValue(QStringLiteral("wp.ptMinPosition.x"), -1);
    settings->setValue(QStringLiteral("wp.ptMinPosition.y"), -1);
    settings->setValue(QStringLiteral("wp.ptMaxPosition.x"), -1);
    settings->setValue(QStringLiteral("wp.ptMaxPosition.y"), -1);
    settings->setValue(QStringLiteral("wp.left"), normal.left());
    settings->setValue(QStringLiteral("wp.right"), normal.left() + normal.width());
    settings->setValue(QStringLiteral("wp.top"), normal.top());
    settings->setValue(QStringLiteral("wp.bottom"), normal.top() + normal.height());
    settings->endGroup();
}
