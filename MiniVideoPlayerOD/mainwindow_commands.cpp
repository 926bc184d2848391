// The window's side of the command link with the main program.

#include "mainwindow.h"

#include "commandlink.h"
#include "jsonvariant.h"
#include "ui_mainwindow.h"
#include "videolistbrowser.h"
#include "videoplayerbrowser.h"

#include <QTimer>
#include <QVariantMap>

void MainWindow::slot_commandReceived(uint command, QString data)
{
    processCommand(command, data);
}

// Value 0 only enables the Play button again and tells the main program nothing; other values are
// sent on together with the current video's text.
void MainWindow::slot_NotifyServer(uint value)
{
    if (value == 0) {
        ui->btPlay->setEnabled(true);
        return;
    }
    // An 8 is turned into two messages: a 4 with the current video at once, then command 24, the
    // one slot_Next sends, after NextAfterEndMs.
    if (value == 8) {
        m_pendingCommand = 24;
        QTimer::singleShot(NextAfterEndMs, this, &MainWindow::slot_sendCommand);
        value = 4;
    }
    sendToMainProgram(value, m_currentVideo);
    m_playerView->setFocus();
}

void MainWindow::slot_sendCommand()
{
    // The field is read when the timer fires, not when it was started, so the value stored last is
    // the one sent.
    sendToMainProgram(m_pendingCommand, QString());
}

void MainWindow::slot_browserReady()
{
    // slot_sendCommand does not clear the field, so once a command has been scheduled here a
    // further ready report finds it nonzero and returns.
    if (m_pendingCommand != 0)
        return;
    setWindowTitle(QStringLiteral("Ready"));
    m_pendingCommand = 23;
    QTimer::singleShot(ReadyDelayMs, this, &MainWindow::slot_sendCommand);
}

void MainWindow::slot_sendVideoChanged()
{
    // Runs from the timer in slot_videoChanged and reads the field only now, so the newest video
    // is the one reported.
    if (m_currentVideo.isEmpty())
        return;
    ui->stackedWidget->setCurrentWidget(m_playerView);
    sendToMainProgram(14, m_currentVideo);
}

void MainWindow::showFromCommand()
{
    // While hidden to the tray the window stays hidden; the command's video is loaded all the
    // same.
    if (m_hiddenToTray)
        return;
    // showNormal() would take a maximized window out of that state.
    if (isMaximized())
        showMaximized();
    else
        showNormal();
    activateWindow();
}

void MainWindow::loadRequestedVideo()
{
    // Without its site the player cannot load: the notice stays and says why.
    if (!m_playerView->siteReached()) {
        setWindowTitle(tr("Player site not reached"));
        return;
    }
    setWindowTitle(tr("Loading player") + QStringLiteral("..."));
    m_playerView->loadPlayer(m_requestedVideoId);
}

void MainWindow::processCommand(uint command, const QString &data)
{
    switch (command) {
    case 2:
        QCoreApplication::exit(0);
        break;
    case 3:
        // Must be stored first: loadRequestedVideo takes the id from this field, not from an
        // argument.
        m_requestedVideoId = data;
        showFromCommand();
        loadRequestedVideo();
        break;
    case 7:
        m_recordingFolder = data;
        break;
    case 11:
        // The main program's label for the bookmark action: not shown here.
        break;
    case 13: {
        // An empty text means the window's own history is shown instead, newest first and at most
        // 20 videos; if that is empty too, the page gets the empty text.
        QString history = data;
        if (history.isEmpty())
            videoHistoryToJson(m_history, history, 20);
        m_historyPage->loadVideos(history);
        break;
    }
    case 20: {
        // Data that is not a JSON object gives an empty map, so the kind is empty and the command
        // has no effect.
        const QVariantMap request = QT_EXT::parseJson(data).toMap();
        const QString kind = request.value(QStringLiteral("Command")).toString();
        if (kind == QLatin1String("Play")) {
            for (auto it = request.constBegin(); it != request.constEnd(); ++it) {
                if (it.key() == QLatin1String("RecordingFolder"))
                    m_recordingFolder = it.value().toString();
                else if (it.key() == QLatin1String("VideoID"))
                    m_requestedVideoId = it.value().toString();
            }
            showFromCommand();
            // The test is on the field, not on the request: a Play without "VideoID" loads the id
            // requested before, if there was one.
            if (!m_requestedVideoId.isEmpty())
                loadRequestedVideo();
        } else if (kind == QLatin1String("Search")) {
            // Without a "Title" member nothing happens, not even showing the window.
            for (auto it = request.constBegin(); it != request.constEnd(); ++it) {
                if (it.key() != QLatin1String("Title"))
                    continue;
                const QString title = it.value().toString();
                slot_showMainWindow();
                ui->stackedWidget->setCurrentWidget(m_searchPage);
                m_searchPage->searchVideos(title);
                m_searchText = title;
                setSearchText(title);
                break;
            }
        }
        break;
    }
    case 25:
        // Just the exact text "yes" disables the action; anything else, also an empty text,
        // enables it.
        ui->actionBookmark->setEnabled(data != QLatin1String("yes"));
        break;
    default:
        break;
    }
}
