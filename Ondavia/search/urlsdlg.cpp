/*
 * Builds a small list dialog in code and gives back the address of the row picked. addStream
 * stores the address in the row's user data beside the visible text, and selectedUrl reads it from
 * the current row. The buttons only end the dialog, and a row stays current after Close too, so a
 * caller has to check the result of exec before it uses selectedUrl.
 */
#include "search/urlsdlg.h"

#include <QGridLayout>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>

UrlsDlg::UrlsDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UrlsDlg"));
    resize(493, 186);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    lwURLs = new QListWidget(this);
    lwURLs->setObjectName(QStringLiteral("lwURLs"));
    // The list spans all four columns. In the button row, columns 0 and 3 hold expanding spacers,
    // which keep Play and Close in the middle.
    grid->addWidget(lwURLs, 0, 0, 1, 4);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    btOpen = new QPushButton(tr("Play"), this);
    btOpen->setObjectName(QStringLiteral("btOpen"));
    btOpen->setMinimumHeight(28);
    btOpen->setMaximumWidth(100);
    grid->addWidget(btOpen, 2, 1);
    btClose = new QPushButton(tr("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setMinimumHeight(28);
    grid->addWidget(btClose, 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);
    setTabOrder(lwURLs, btOpen);
    setTabOrder(btOpen, btClose);
    setWindowTitle(tr("Streams"));
    // Play accepts even when the list is empty; selectedUrl then returns an empty text.
    connect(btOpen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

QString UrlsDlg::iconOf(const QString &mediaType)
{
    if (mediaType == QLatin1String("HTML"))
        return QStringLiteral(":/Vantrelo/Resources/explorer.ico");
    if (mediaType == QLatin1String("MP3"))
        return QStringLiteral(":/Vantrelo/Resources/mp3_stream.png");
    if (mediaType == QLatin1String("AAC"))
        return QStringLiteral(":/Vantrelo/Resources/aacplus.ico");
    if (mediaType == QLatin1String("WMA") || mediaType == QLatin1String("Windows"))
        return QStringLiteral(":/Vantrelo/Resources/wmp.ico");
    if (mediaType == QLatin1String("OGG"))
        return QStringLiteral(":/Vantrelo/Resources/Ogg.ico");
    // addStream takes the empty path as a sign to leave the row without an icon.
    return QString();
}

void UrlsDlg::addStream(const QString &url, const QString &text, const QString &mediaType)
{
    // Passing the list to the constructor appends the row and makes the list its owner.
    auto *row = new QListWidgetItem(text, lwURLs);
    row->setData(Qt::UserRole, url);
    const QString icon = iconOf(mediaType);
    if (!icon.isEmpty())
        row->setIcon(QIcon(icon));
    // Repeated for each row with the same effect, so Play has a row to take without a click.
    lwURLs->setCurrentRow(0);
}

QString UrlsDlg::selectedUrl() const
{
    const QListWidgetItem *row = lwURLs->currentItem();
    return row ? row->data(Qt::UserRole).toString() : QString();
}
