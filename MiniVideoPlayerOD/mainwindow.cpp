// The player window: its construction, the page rules, the tray, resizing,
// the download panel's reports and closing.

#include "mainwindow.h"

#include "commandlink.h"
#include "companionsettings.h"
#include "desktophelpers.h"
#include "ipcsocket.h"
#include "messageboxes.h"
#include "ui_mainwindow.h"
#include "videodownloadpanel.h"
#include "videolistbrowser.h"
#include "videoplayerbrowser.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

// The icons live in the core library: its resources are registered by hand.
static void initPlayerResources()
{
    Q_INIT_RESOURCE(resources);
}

// Builds the window in steps that rest on each other: the stack is emptied before the real pages
// go in, the pages exist before the page rules are connected, and the menus need the tool bar's
// buttons from setupUi.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                              | Qt::WindowTitleHint),
      ui(new Ui::MainWindow)
{
    // Comes before the first use of a ":/" path, which would otherwise find no icon.
    initPlayerResources();
    ui->setupUi(this);
    ui->progressBar->hide();
    addToolBar(Qt::RightToolBarArea, ui->mainToolBar);

    // Installed before the web view is made, so a fatal signal while the pages are being built is
    // covered too.
    installExceptionFilter(&m_exceptionHandler);
    connect(&m_exceptionHandler, &ExceptionHandler::signal_Exception, this, &MainWindow::slot_exceptionHandler);

    m_playerView = new VideoPlayerBrowser(ui->stackedWidget);
    setAcceptDrops(true);
    QT_EXT::mainWidget(this);

    m_channel = new QT_EXT::IPCSocket(this, QLatin1String(CommandLink::PlayerName));
    CommandLink::setChannel(m_channel);
    connect(m_channel, &QT_EXT::IPCSocket::signal_commandReceived, this, &MainWindow::slot_commandReceived);

    connect(&m_pageReader, &VideoHtmlInfo::signal_Ready, this, &MainWindow::slot_videoHtmlInfoReady);
    connect(ui->actionBrowser, &QAction::triggered, this, &MainWindow::slot_Browser);
    connect(ui->actionBookmark, &QAction::triggered, this, &MainWindow::slot_Bookmark);
    connect(ui->btPlay, &QPushButton::clicked, this, &MainWindow::slot_Play);
    connect(ui->actionMinimize_to_tray, &QAction::triggered, this, &MainWindow::slot_minimizeToTray);
    connect(ui->actionRelated, &QAction::triggered, this, &MainWindow::slot_showRelated);
    connect(ui->actionSearch, &QAction::triggered, this, &MainWindow::slot_Search);
    connect(ui->actionPlayer, &QAction::triggered, this, &MainWindow::slot_showPlayer);
    connect(ui->actionHistory, &QAction::triggered, this, &MainWindow::slot_showHistory);
    connect(ui->actionDownload, &QAction::triggered, this, &MainWindow::slot_Download);
    connect(ui->btStop, &QAbstractButton::clicked, this, &MainWindow::slot_stopDownload);
    connect(ui->btNext, &QAbstractButton::clicked, this, &MainWindow::slot_Next);
    connect(ui->teSearch, &QLineEdit::returnPressed, this, &MainWindow::slot_searchReturn);
    connect(ui->btSearch, &QAbstractButton::clicked, this, &MainWindow::slot_searchButton);

    setWindowTitle(QStringLiteral("Loading..."));
    ui->lblStatus->clear();
    ui->actionCopy->setToolTip(QStringLiteral("Copy current video URL to clipboard"));
    ui->actionCopy->setIcon(QIcon(QStringLiteral(":/main/resources/copy.png")));
    ui->teSearch->setEnabled(false);
    ui->btStop->hide();
    // With true the label would open links by itself and not emit linkActivated, which the
    // "Finished" link of a download relies on.
    ui->lblStatus->setOpenExternalLinks(false);
    connect(ui->lblStatus, &QLabel::linkActivated, this, &MainWindow::slot_statusLinkActivated);
    ui->btPlay->setEnabled(false);

    // Removes the form's own pages. This has to come before the addWidget calls below, because the
    // loop deletes whatever the stack holds. removeWidget only takes a page out of the stack,
    // hence the delete.
    while (ui->stackedWidget->count() > 0) {
        QWidget *placeholder = ui->stackedWidget->widget(0);
        ui->stackedWidget->removeWidget(placeholder);
        delete placeholder;
    }

    connect(m_playerView, &AppBrowser::signal_NotifyServer, this, &MainWindow::slot_NotifyServer);
    connect(m_playerView, &AppBrowser::signal_loadProgress, this, &MainWindow::slot_loadProgress);
    connect(m_playerView, &VideoPlayerBrowser::signal_videoChangedUrl, this, &MainWindow::slot_videoChangedUrl);
    connect(m_playerView, &VideoPlayerBrowser::signal_videoChanged, this, &MainWindow::slot_videoChanged);
    connect(m_playerView, &VideoPlayerBrowser::signal_statusChange, this, &MainWindow::slot_statusChange);
    connect(m_playerView, &VideoPlayerBrowser::signal_Error, this, &MainWindow::slot_Error);
    connect(m_playerView, &VideoPlayerBrowser::signal_volumeChanged, this, &MainWindow::slot_volumeChanged);
    connect(m_playerView, &AppBrowser::signal_browserReady, this, &MainWindow::slot_browserReady);
    ui->stackedWidget->addWidget(m_playerView);

    // Walks the addresses of the members, so that each new page lands in the member itself and not
    // in a copy of a null pointer.
    for (VideoListBrowser **page : {&m_relatedPage, &m_searchPage, &m_historyPage}) {
        *page = new VideoListBrowser(ui->stackedWidget);
        connect(*page, &VideoListBrowser::signal_videoClicked, this, &MainWindow::slot_videoClicked);
        ui->stackedWidget->addWidget(*page);
    }

    m_downloadPanel = new VideoDownloadPanel(ui->stackedWidget);
    ui->stackedWidget->addWidget(m_downloadPanel);
    // Connected after the pages are added: the first addWidget makes its page current and emits
    // currentChanged, which would run the page rules while the other pages are still null.
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, &MainWindow::slot_pageChanged);
    connect(m_downloadPanel, &VideoDownloadPanel::signal_downloadFinished, this, &MainWindow::slot_downloadFinished);
    connect(m_downloadPanel, &VideoDownloadPanel::signal_downloadStarted, this, &MainWindow::slot_downloadStarted);
    connect(m_downloadPanel, &VideoDownloadPanel::signal_downloadProgress, this, &MainWindow::slot_downloadProgress);

    ui->stackedWidget->setCurrentWidget(m_playerView);
    ui->lblHeading->clear();
    const QString playerPage = AppSettings::playerSitePage(QStringLiteral("ytplayer_simple.html"));
    // The reason comes from outside the program, so the label is switched to plain text and a tag
    // in it is shown as written.
    connect(m_playerView, &VideoPlayerBrowser::signal_siteNotReached, this, [this](const QString &reason) {
        setWindowTitle(tr("Player site not reached"));
        ui->lblStatus->setTextFormat(Qt::PlainText);
        ui->lblStatus->setText(tr("The player site cannot be reached: %1").arg(reason));
    });
    // Without a player site the address is empty and nothing is opened; showSiteNotice then names
    // the missing key.
    if (!playerPage.isEmpty())
        m_playerView->openPlayerPage(playerPage);
    showSiteNotice();

    buildMenus();
    ui->actionDownload->setText(tr("Download"));
    buildTray();

    m_mainSlots = new MainSlots(this);
    m_mainSlots->attach(this);

    QT_EXT::Settings::restoreWindowGeometry(this);
    // The player view was the first page added and so is current already. setCurrentWidget above
    // changed nothing and emitted nothing, so the page rules are applied by hand.
    slot_pageChanged(ui->stackedWidget->currentIndex());
}

MainWindow::~MainWindow()
{
    // Sent here too, for an end that comes without a close event. The send is asynchronous, so
    // drain must follow while the socket still exists; it gives up after DrainMs.
    sendToMainProgram(2, QString());
    CommandLink::drain(DrainMs);
    QT_EXT::Settings::saveWindowGeometry(this);
    // The socket is a child of the window and goes after this body, so the link lets go of it
    // first.
    CommandLink::setChannel(nullptr);
    delete ui;
}

void MainWindow::showSiteNotice()
{
    // Neither site has a built-in address: say which one is missing.
    QStringList missing;
    if (AppSettings::playerSiteUrl().isEmpty())
        missing.append(QStringLiteral("PlayerSiteUrl"));
    if (AppSettings::videoSiteUrl().isEmpty())
        missing.append(QStringLiteral("VideoSiteUrl"));
    // With both missing the label reads "Not set: PlayerSiteUrl, VideoSiteUrl (nothing loads until
    // it is)". With none missing the label is left as it is.
    if (!missing.isEmpty())
        ui->lblStatus->setText(tr("Not set: %1 (nothing loads until it is)").arg(missing.join(QStringLiteral(", "))));
}

void MainWindow::buildMenus()
{
    auto *copyMenu = new QMenu(this);
    copyMenu->addAction(tr("URL"), this, &MainWindow::copyUrl);
    copyMenu->addSeparator();
    copyMenu->addAction(tr("Title"), this, &MainWindow::copyTitle);
    // The cast gives null when the tool bar has no button for the action; the menu then stays
    // unattached.
    if (auto *button = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->actionCopy))) {
        button->setMenu(copyMenu);
        // A click opens the menu at once, as Copy has no action of its own here. Search and
        // Download use MenuButtonPopup instead: the click keeps its action and the arrow opens the
        // menu.
        button->setPopupMode(QToolButton::InstantPopup);
    }

    m_searchMenu = new QMenu(this);
    // The number travels with the action as its data, so it does not depend on the place in the
    // menu: "Most Viewed" stands third and carries 2. A null text makes a separator.
    const struct
    {
        const char *text;
        int kind;
    } lists[] = {{"Most Popular", 1}, {"Most Recent", 3}, {"Most Viewed", 2}, {nullptr, 0}, {"Top Fav", 5},
                 {"Top Rated", 4}};
    for (const auto &list : lists) {
        if (!list.text) {
            m_searchMenu->addSeparator();
            continue;
        }
        m_searchMenu->addAction(QString::fromLatin1(list.text))->setData(list.kind);
    }
    if (auto *button = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->actionSearch))) {
        button->setMenu(m_searchMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    auto *downloadMenu = new QMenu(this);
    m_autoDownloadAction = downloadMenu->addAction(tr("Automatic"));
    m_autoDownloadAction->setCheckable(true);
    // triggered comes from a user's choice, not from setChecked, so code can set the tick without
    // running the slot.
    connect(m_autoDownloadAction, &QAction::triggered, this, &MainWindow::slot_autoDownload);
    if (auto *button = qobject_cast<QToolButton *>(ui->mainToolBar->widgetForAction(ui->actionDownload))) {
        button->setMenu(downloadMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void MainWindow::buildTray()
{
    m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/main/resources/MiniVideoPlayerOD.png")), this);
    m_trayIcon->setToolTip(QStringLiteral("Ondavia - Video Player"));
    m_trayMenu = new QMenu;
    m_trayMenu->addAction(tr("Show"), this, &MainWindow::slot_showMainWindow);
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::slot_iconActivated);
    // The icon object exists even without a tray, it is just not shown; slot_minimizeToTray makes
    // the same test before it hides the window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
}

QStackedWidget *MainWindow::pageStack() const
{
    return ui->stackedWidget;
}

QLineEdit *MainWindow::searchBox() const
{
    return ui->teSearch;
}

void MainWindow::slot_oneInstance(const QString &message)
{
    // A second start by the main program brings the sites' addresses.
    const QStringList handed = QT_EXT::CompanionSettings::messageArguments(message);
    if (!handed.isEmpty()) {
        // Read before apply writes to the same settings, so that takeSiteAddresses can tell a new
        // player site from an unchanged one.
        const QString before = AppSettings::playerSiteUrl();
        QSettings ini;
        if (QT_EXT::CompanionSettings::apply(handed, siteKeys(), ini) > 0) {
            ini.sync();
            takeSiteAddresses(before);
        }
    }
    // Runs for each message, with addresses or without, so a second start brings the window up in
    // either case.
    slot_showMainWindow();
}

QStringList MainWindow::siteKeys()
{
    return {QLatin1String(AppSettings::PlayerSiteKey), QLatin1String(AppSettings::VideoSiteKey)};
}

void MainWindow::takeSiteAddresses(const QString &playerSiteBefore)
{
    // The player page comes from the new site; the notice of a missing
    // address goes when none is missing any more.
    const QString site = AppSettings::playerSiteUrl();
    // A start that hands over the same address again leaves the page alone, and with it a video
    // that is playing.
    if (!site.isEmpty() && site != playerSiteBefore)
        m_playerView->openUrl(AppSettings::playerSitePage(QStringLiteral("ytplayer_simple.html")));
    // showSiteNotice writes only when an address is missing, so an outdated notice has to be
    // removed here. The prefix test spares other texts in the label, such as a download's
    // progress.
    if (ui->lblStatus->text().startsWith(siteNoticePrefix()))
        ui->lblStatus->clear();
    showSiteNotice();
}

QString MainWindow::siteNoticePrefix()
{
    // Gives the part before "%1", "Not set: " in English. The source text must stay equal to the
    // one in showSiteNotice, or the two translate differently. A translation needs some text
    // before "%1", since an empty prefix would match any status.
    return tr("Not set: %1 (nothing loads until it is)").section(QStringLiteral("%1"), 0, 0);
}

void MainWindow::slot_showMainWindow()
{
    // From here on slot_statusChange may minimize the window again.
    m_hiddenToTray = false;
    // showNormal would take a maximized window back to its smaller size.
    if (isMaximized())
        showMaximized();
    else
        showNormal();
    activateWindow();
}

void MainWindow::slot_minimizeToTray()
{
    // Without a tray there is no way back from a hidden window: the task
    // bar takes it instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    hide();
    // Tells slot_statusChange to leave the window alone. The task bar branch above does not set
    // it, since that window is still shown, only minimized.
    m_hiddenToTray = true;
}

void MainWindow::slot_iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        m_trayMenu->popup(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        slot_showMainWindow();
        break;
    default:
        break;
    }
}

void MainWindow::slot_exceptionHandler()
{
    // The same command as the prepared crash message, but over the ordinary asynchronous send,
    // which needs a working Qt.
    sendToMainProgram(1, QString());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Gathers the many events of a drag into one call. Events at 0, 500 and 1900 ms lead to a
    // single resize at 2000 ms; one at 2100 ms starts a new wait.
    if (m_resizePending)
        return;
    m_resizePending = true;
    QTimer::singleShot(ResizeDelayMs, this, &MainWindow::slot_resizePlayer);
}

void MainWindow::slot_resizePlayer()
{
    // Cleared before the player is resized, so a resize event that follows from it starts a new
    // wait. The size is read now, not when the timer was set, so the player gets the latest one.
    m_resizePending = false;
    m_playerView->resizePlayer(m_playerView->width(), m_playerView->height());
}

void MainWindow::slot_loadProgress(QString text)
{
    setWindowTitle(text);
}

// The button names what a click would do next: states 1 and 3 show "Pause", while 2, -1 and 0 show
// "Play". States not listed leave it as it is.
void MainWindow::slot_statusChange(int state, QString text)
{
    Q_UNUSED(text)
    switch (state) {
    case 1:
    case 3:
        ui->btPlay->setText(QStringLiteral("Pause"));
        break;
    case 2:
    case -1:
        ui->btPlay->setText(QStringLiteral("Play"));
        break;
    case 0:
        // showMinimized would bring a window hidden to the tray back into the task bar.
        if (!m_hiddenToTray)
            showMinimized();
        ui->btPlay->setText(QStringLiteral("Play"));
        break;
    case 5:
        // Goes straight to the slot, past the m_resizePending test, so a wait already running does
        // not hold it back.
        QTimer::singleShot(500, this, &MainWindow::slot_resizePlayer);
        break;
    default:
        break;
    }
}

void MainWindow::slot_Error(int code, QString text)
{
    // Only this code is passed on to the main program; the title shows the text for any code.
    if (code == 101)
        sendToMainProgram(26, text);
    setWindowTitle(text);
}

void MainWindow::slot_volumeChanged(int volume)
{
    // Stored at each change, so the volume does not depend on an orderly end.
    m_settings.setAppVolume(volume);
}

void MainWindow::slot_showRelated()
{
    ui->stackedWidget->setCurrentWidget(m_relatedPage);
}

void MainWindow::setSearchText(const QString &text)
{
    ui->teSearch->setText(text);
    ui->teSearch->setToolTip(text);
    // setText leaves the cursor at the end, which scrolls a long title to its tail. Position 0
    // shows its beginning, and the tool tip holds the whole text.
    ui->teSearch->setCursorPosition(0);
}

// Works in two steps: from another page it opens the search page with the current title as the
// proposed text, and on the search page it starts the search. Coming from another page replaces
// what was typed before.
void MainWindow::slot_Search()
{
    if (ui->stackedWidget->currentWidget() == m_searchPage) {
        search();
        return;
    }
    m_searchText = m_currentTitle;
    setSearchText(m_searchText);
    ui->stackedWidget->setCurrentWidget(m_searchPage);
    // Has to follow the page change: slot_pageChanged runs within setCurrentWidget and enables the
    // box, and a disabled box cannot take the focus.
    ui->teSearch->setFocus();
}

// F4 switches between the player and the page last left by F4: from the history it goes to the
// player, and the next F4 returns to the history. Other ways to the player do not change the
// remembered page. Before the first such switch F4 on the player does nothing.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F4) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    QWidget *current = ui->stackedWidget->currentWidget();
    if (current != m_playerView) {
        m_rememberedPage = current;
        ui->stackedWidget->setCurrentWidget(m_playerView);
    } else if (m_rememberedPage) {
        ui->stackedWidget->setCurrentWidget(m_rememberedPage);
    }
}

// Turns everything off first, then the page in front turns on what it needs, so no state is left
// over from the previous page. The player and the history show no search row. The related page
// gets the heading and the button with a disabled box, the search page both box and button. The
// download panel shows the row disabled.
void MainWindow::slot_pageChanged(int index)
{
    QWidget *page = ui->stackedWidget->widget(index);
    const bool noSearch = page == m_playerView || page == m_historyPage;
    ui->teSearch->setVisible(!noSearch);
    ui->btSearch->setVisible(!noSearch);
    ui->lblHeading->hide();
    ui->lblHeading->setText(tr("Click search button to start"));
    ui->teSearch->setEnabled(false);
    ui->btSearch->setEnabled(false);
    if (page == m_relatedPage) {
        ui->lblHeading->show();
        ui->btSearch->setEnabled(true);
    } else if (page == m_searchPage) {
        ui->teSearch->setEnabled(true);
        ui->teSearch->setFocus();
        ui->btSearch->setEnabled(true);
    }
}

void MainWindow::slot_downloadStarted()
{
    ui->btStop->show();
}

void MainWindow::slot_downloadProgress(QString text)
{
    // Error texts carry what a server said: shown as text.
    ui->lblStatus->setTextFormat(Qt::PlainText);
    ui->lblStatus->setText(text);
}

void MainWindow::slot_downloadFinished(bool error)
{
    ui->actionDownload->setText(tr("Download"));
    ui->btStop->hide();
    // After an error the label keeps its last text, so the message from slot_downloadProgress
    // stays readable.
    if (!error) {
        // slot_downloadProgress left the label at plain text, where the link would appear as raw
        // markup.
        ui->lblStatus->setTextFormat(Qt::RichText);
        ui->lblStatus->setText(
            QStringLiteral("<a href=\"local://%1\">%2</a>").arg(QStringLiteral("open_folder"), tr("Finished").toHtmlEscaped()));
        ui->lblStatus->setToolTip(tr("Click to open folder"));
    }
}

void MainWindow::slot_statusLinkActivated(QString link)
{
    // The link serves only as a signal: its address is not opened, the folder comes from
    // m_recordingFolder.
    if (link.contains(QLatin1String("open_folder")))
        QT_EXT::openLocalFile(m_recordingFolder);
}

void MainWindow::slot_stopDownload()
{
    m_downloadPanel->stopDownload();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The question is asked only while a download runs. Any answer but Yes, closing the box
    // included, keeps the window open.
    if (m_downloadPanel->isDownloading()
        && QT_EXT::msgQuestion(tr("You are currently download. Exit anyway?"), QString(), this) != QT_EXT::MsgYes) {
        event->ignore();
        return;
    }
    // Sent at the close already, while the event loop can still carry it out, and not left to the
    // destructor alone.
    sendToMainProgram(2, QString());
    event->accept();
}
