/*
 * Puts a web view, a status label and two buttons into a dialog and switches the view between a
 * page and its machine translation. The constructor settles m_address once, from the argument or
 * else from the settings, and both directions of the switch start from it. m_translated tells
 * which of the two was requested last, so it has to change together with the button's text.
 */
#include "htmlviews/helpdlg.h"

#include "widgets/appwebbrowser.h"
#include "settings/appsettings.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

HelpDlg::HelpDlg(QWidget *parent, const QString &address)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("HelpDlg"));
    resize(654, 687);
    setMinimumSize(256, 256);
    setMaximumSize(4096, 4096);
    setWindowTitle(tr("Help"));

    auto *grid = new QGridLayout(this);
    m_helpView = new AppWebBrowser(this);
    m_helpView->setObjectName(QStringLiteral("helpView"));
    m_helpView->setUrl(QUrl(QStringLiteral("about:blank")));
    grid->addWidget(m_helpView, 0, 0, 1, 2);

    m_lblHelp = new QLabel(this);
    m_lblHelp->setObjectName(QStringLiteral("lblHelp"));
    m_lblHelp->setStyleSheet(QStringLiteral("color: blue;"));
    m_lblHelp->setMaximumHeight(24);
    grid->addWidget(m_lblHelp, 1, 0, 1, 2);

    m_btTranslate = new QPushButton(tr("Translate"), this);
    m_btTranslate->setObjectName(QStringLiteral("btTranslate"));
    m_btTranslate->setMinimumSize(200, 24);
    m_btTranslate->setMaximumSize(1024, 32);
    grid->addWidget(m_btTranslate, 2, 0);

    m_btClose = new QPushButton(tr("&Close"), this);
    m_btClose->setObjectName(QStringLiteral("btClose"));
    m_btClose->setMaximumWidth(100);
    grid->addWidget(m_btClose, 2, 1);

    // Kept because slot_Translate() overwrites the button's text with "English" and needs this one
    // for the way back.
    m_translateText = m_btTranslate->text();
    connect(m_btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btTranslate, &QPushButton::clicked, this, &HelpDlg::slot_Translate);

    m_helpView->setStatusLabel(m_lblHelp);
    m_lblHelp->setText(tr(" (loading...)"));

    m_address = address.isEmpty() ? AppSettings::GetOnlineHelpUrl() : address;
    // With neither an argument nor a configured address nothing is loaded, and the view stays on
    // about:blank.
    if (!m_address.isEmpty())
        loadAddress(m_address);
}

HelpDlg::~HelpDlg() = default;

void HelpDlg::loadAddress(const QString &address)
{
    m_helpView->load(QUrl(address));
}

QString HelpDlg::languageCode(const QString &languageFile)
{
    if (languageFile.isEmpty() || languageFile.contains(QLatin1String("spanish"), Qt::CaseInsensitive))
        return QStringLiteral("es");
    return languageFile.left(2).toLower();
}

QString HelpDlg::translationUrl(const QString &address, const QString &language)
{
    QString service = AppSettings::instance().GetTranslateUrl();
    // The path added below begins with a slash, so a setting that ends in "//" loses both of its
    // own.
    while (service.endsWith(QLatin1Char('/')))
        service.chop(1);
    // The page address is one query value: its own "&", "#" and "?" must not
    // end it or start the translation page's fragment.
    const QString page = QString::fromLatin1(QUrl::toPercentEncoding(address));
    const QString lang = QString::fromLatin1(QUrl::toPercentEncoding(language));
    // Both values go in through one arg() call: the encoded page can contain "%2F", whose "%2" a
    // second, chained call would take for a place marker.
    return service + QStringLiteral("/translate?u=%1&hl=en&ie=UTF8&sl=en&tl=%2").arg(page, lang);
}

void HelpDlg::slot_Translate()
{
    if (m_translated) {
        m_btTranslate->setText(m_translateText);
        loadAddress(m_address);
        m_translated = false;
    } else {
        const QString language = languageCode(AppSettings::instance().GetLangFile());
        // The address is already percent-encoded; fromEncoded() reads it that way, so a "%26"
        // inside the page value does not turn into a separator.
        m_helpView->load(QUrl::fromEncoded(translationUrl(m_address, language).toLatin1()));
        m_translated = true;
        m_btTranslate->setText(tr("English"));
    }
    m_helpView->setFocus();
}
