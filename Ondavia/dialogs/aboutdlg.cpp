/*
 * Builds the about box at fixed positions, then fills it from the settings and the audio library.
 * The constructor does all of this once, so a later change of user does not show in an open
 * dialog. informationText() composes the HTML from its arguments, and the button's slot opens the
 * data folder.
 */
#include "aboutdlg.h"

#include "cbass.h"
#include "desktophelpers.h"
#include "settings/userinfo.h"
#include "settings/appsettings.h"
#include "widgets/labelclick.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

AboutDlg::AboutDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialogClass"));
    resize(366, 370);
    // The children have fixed geometry and no layout, so the width is held at 366 and the height
    // may vary by just 10 pixels.
    setMinimumSize(366, 360);
    setMaximumSize(366, 370);

    // The dialog is the parent of this and the following widgets and deletes them with itself.
    m_label = new LabelClick(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(9, 21, 48, 48);
    m_label->setMaximumSize(64, 64);
    m_label->setScaledContents(true);
    m_labelName = new QLabel(this);
    m_labelName->setObjectName(QStringLiteral("label_name"));
    m_labelName->setGeometry(76, 15, 281, 20);
    m_labelName->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
    m_labelName->setWordWrap(true);
    m_labelVersion = new QLabel(this);
    m_labelVersion->setObjectName(QStringLiteral("label_version"));
    m_labelVersion->setGeometry(75, 40, 550, 25);
    m_labelVersion->setMinimumWidth(300);
    m_labelVersion->setFont(QFont(QStringLiteral("Arial"), 15, QFont::Bold));
    m_labelVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setGeometry(9, 80, 348, 201);
    m_textEdit->setReadOnly(true);
    // Long lines scroll sideways instead of breaking.
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_lblHelp = new QLabel(this);
    m_lblHelp->setObjectName(QStringLiteral("lblHelp"));
    m_lblHelp->setGeometry(10, 290, 350, 16);
    m_label4 = new QLabel(this);
    m_label4->setObjectName(QStringLiteral("label_4"));
    m_label4->setGeometry(10, 310, 161, 16);
    // Lets the label hand its link to the system's browser; without this a click would just emit a
    // signal.
    m_label4->setOpenExternalLinks(true);
    m_label4->setText(QStringLiteral("<a href=\"https://www.last.fm\">Last.fm</a> ") + tr("All rights reserved"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("label_2"));
    m_label2->setGeometry(180, 310, 170, 16);
    m_label2->setText(QStringLiteral("<a href=\"http://the.echonest.com\">The Echonest</a> ") + tr("All rights reserved"));
    m_btOpenDataFolder = new QPushButton(this);
    m_btOpenDataFolder->setObjectName(QStringLiteral("btOpenDataFolder"));
    m_btOpenDataFolder->setGeometry(10, 330, 161, 26);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setGeometry(270, 330, 80, 30);
    m_buttonBox->setFont(QFont(QStringLiteral("Tahoma"), 9));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // 1.
    m_labelVersion->setText(versionText());
    m_labelName->setText(QStringLiteral("Ondavia"));
    // 2., 3.
    AppSettings &settings = AppSettings::instance();
    UserInfo user;
    // Fills user through the reference; an empty name is dealt with in informationText().
    settings.GetUserInfo(user);
    m_textEdit->setHtml(informationText(user.userName, settings.IsPortable(), BASS::CBass::GetVersionText()));
    // 4.
    setWindowTitle(tr("About"));
    m_lblHelp->clear();
    // 5. The icon opens nothing: a user name is no address.
    const QPixmap icon(QStringLiteral(":/Vantrelo/Resources/Application.png"));
    m_label->setLink(QString());
    m_label->setCursor(Qt::ArrowCursor);
    // The picture is fitted into 64 x 32 with its proportions kept, so a square one becomes 32 x
    // 32, and the label then stretches it to its own size. Without a picture the label stays
    // empty.
    if (!icon.isNull())
        m_label->setPixmap(icon.scaled(64, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // 6.
    m_btOpenDataFolder->setText(tr("Open data folder"));
    m_btOpenDataFolder->setToolTip(QDir::toNativeSeparators(settings.GetDataFolder()));
    connect(m_btOpenDataFolder, &QPushButton::clicked, this, &AboutDlg::slot_openDataFolder);
}

// Static and dependent on nothing but its arguments and versionText(), so the text can be had
// without a dialog.
QString AboutDlg::informationText(const QString &userName, bool portable, const QString &libraryVersion)
{
    // The text is shown as HTML, so the name is escaped; otherwise a "<" in it would start a tag.
    const QString user = userName.isEmpty() ? tr("No user found") : userName.toHtmlEscaped();
    QString text = QStringLiteral("<b>") + tr("Current user") + QStringLiteral("</b>: ") + user + QStringLiteral("<br>");
    text += QStringLiteral("<b>") + tr("Version") + QStringLiteral("</b>: ") + versionText();
    if (portable)
        text += QStringLiteral(" (") + tr("Portable Version") + QLatin1Char(')');
    text += QStringLiteral("<br>");
    // Both values go in with one arg() call, so a "%1" inside the first is not replaced by the
    // second.
    text += QStringLiteral("<b>%1</b>: %2").arg(tr("Bass (Audio library) version"), libraryVersion.toHtmlEscaped());
    return text;
}

void AboutDlg::slot_openDataFolder()
{
    // Asks the settings again at the click rather than reading the tooltip, whose separators were
    // changed for display.
    QT_EXT::openLocalFile(AppSettings::instance().GetDataFolder());
}
