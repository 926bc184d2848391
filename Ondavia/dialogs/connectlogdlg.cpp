/*
 * Shows a connection log, newest line on top, and runs the station test on a ConnectThread.
 * slot_TestStations both starts and stops: it makes the thread on first use, and startTest hands
 * it the stations of the current panel. The thread's signals come back queued, so its reports
 * reach the widgets on the dialog's own thread. stopTest asks the run to end and waits for a
 * limited time; releaseThread ends the ownership of m_thread, by deleting it or leaving it to
 * delete itself.
 */
#include "dialogs/connectlogdlg.h"

#include "formatting.h"

#include "core/mainwindowapi.h"
#include "dialogs/connectthread.h"
#include "environment.h"
#include "messageboxes.h"
#include "presets/preset.h"
#include "settings/appsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

ConnectLogDlg::ConnectLogDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("ConnectLogDlgClass"));
    resize(639, 480);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(6);
    m_gridLayout->setContentsMargins(11, 11, 11, 11);
    m_listLog = new QListWidget(this);
    m_listLog->setObjectName(QStringLiteral("listLog"));
    m_gridLayout->addWidget(m_listLog, 0, 0, 1, 4);
    m_btClose = new QPushButton(tr("Close"), this);
    m_btClose->setObjectName(QStringLiteral("btClose"));
    m_gridLayout->addWidget(m_btClose, 1, 0);
    m_pbProgress = new QProgressBar(this);
    m_pbProgress->setObjectName(QStringLiteral("pbProgress"));
    m_gridLayout->addWidget(m_pbProgress, 1, 1);
    m_chkIgnoreOnlyStations = new QCheckBox(tr("Ignore Country Only"), this);
    m_chkIgnoreOnlyStations->setObjectName(QStringLiteral("chkIgnoreOnlyStations"));
    m_gridLayout->addWidget(m_chkIgnoreOnlyStations, 1, 2);
    m_btTest = new QPushButton(tr("Test Stations"), this);
    m_btTest->setObjectName(QStringLiteral("btTest"));
    m_gridLayout->addWidget(m_btTest, 1, 3);
    setTabOrder(m_listLog, m_btClose);
    setTabOrder(m_btClose, m_chkIgnoreOnlyStations);
    setTabOrder(m_chkIgnoreOnlyStations, m_btTest);
    setWindowTitle(tr("Connect Log"));

    connect(m_btTest, &QPushButton::clicked, this, &ConnectLogDlg::slot_TestStations);
    connect(m_btClose, &QPushButton::clicked, this, &ConnectLogDlg::slot_Close);
    connect(this, &ConnectLogDlg::signal_setFinished, this, &ConnectLogDlg::slot_setFinished);
    connect(this, &ConnectLogDlg::signal_setTotal, this, &ConnectLogDlg::slot_setTotal);
    connect(this, &ConnectLogDlg::signal_setProgress, this, &ConnectLogDlg::slot_setProgress);
    connect(this, &ConnectLogDlg::signal_setLogMess, this, &ConnectLogDlg::slot_setLogMess);
    m_pbProgress->setValue(0);
    // Anyone else gets a plain log: without the button no test is started from here.
    if (!AppSettings::instance().IsAdminUser()) {
        m_btTest->hide();
        m_pbProgress->hide();
        m_chkIgnoreOnlyStations->hide();
    }
}

// A QThread must not be destroyed while it runs. stopTest may already have given the thread up, in
// which case m_thread is null and releaseThread does nothing.
ConnectLogDlg::~ConnectLogDlg()
{
    if (m_thread) {
        stopTest();
        releaseThread();
    }
}

// Goes from the last line to the first, so {a, b, c} shows c on top, as addLogLine puts each new
// line at row 0.
void ConnectLogDlg::setLogLines(const QStringList &lines)
{
    m_listLog->clear();
    for (int i = lines.size() - 1; i >= 0; --i)
        m_listLog->addItem(lines.at(i));
}

void ConnectLogDlg::addLogLine(const QString &first, const QString &second)
{
    m_listLog->insertItem(0, first + QStringLiteral(" - ") + second);
}

void ConnectLogDlg::addLogLine(const QString &line)
{
    m_listLog->insertItem(0, line);
}

void ConnectLogDlg::slot_TestStations()
{
    // A click during a test is the Stop click; the thread is kept for the next test unless
    // stopTest gives it up.
    if (m_thread && (m_thread->isTesting() || m_thread->isRunning())) {
        stopTest();
        return;
    }
    if (!m_thread) {
        m_thread = new nsConnectLog::ConnectThread;
        connect(m_thread, &nsConnectLog::ConnectThread::signal_setLogMess, this, &ConnectLogDlg::slot_setLogMess,
                Qt::QueuedConnection);
        connect(m_thread, &nsConnectLog::ConnectThread::signal_setProgress, this, &ConnectLogDlg::slot_setProgress,
                Qt::QueuedConnection);
        connect(m_thread, &nsConnectLog::ConnectThread::signal_setFinished, this, &ConnectLogDlg::slot_setFinished,
                Qt::QueuedConnection);
        connect(m_thread, &QThread::finished, this, &ConnectLogDlg::slot_ConnectThreadFinished, Qt::QueuedConnection);
    }
    bool reverse = false;
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
        const int answer = QT_EXT::msgQuestion(tr("Check in reverse order?"), QString(), this);
        // Cancel starts no test, but the thread made above stays for the next click.
        if (answer == QT_EXT::MsgCancel)
            return;
        reverse = answer == QT_EXT::MsgYes;
    }
    startTest(reverse);
}

// Needs m_thread set. Without a main window, or with no stations in its panel, it returns before
// the log or the button is touched.
void ConnectLogDlg::startTest(bool reverse)
{
    m_stations.clear();
    if (MainWindowApi *window = mainWindowApi())
        window->currentPanelStations(m_stations);
    if (m_stations.isEmpty())
        return;
    m_listLog->clear();
    m_savedButtonText = m_btTest->text();
    m_btTest->setText(QStringLiteral("Stop"));
    // The total goes out before the run starts, because slot_setProgress puts m_total in the
    // title.
    emit signal_setTotal(m_stations.size());
    m_thread->setup(m_stations, reverse, m_chkIgnoreOnlyStations->isChecked());
    m_thread->start(QThread::InheritPriority);
}

void ConnectLogDlg::stopTest()
{
    if (!m_thread || !m_thread->isTesting() || !m_thread->isRunning())
        return;
    emit signal_setLogMess(QStringLiteral("Stopping..."), QString());
    // Lets the list paint "Stopping..." before the wait below blocks this thread.
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_thread->requestStop();
    // The run ends at its next check; it is waited for, at most the limit.
    m_thread->wait(QDeadlineTimer(StopWaitMs));
    if (m_thread->isRunning()) {
        // Given up: its late lines no longer reach this dialog, and the next
        // test gets a thread of its own.
        disconnect(m_thread, nullptr, this, nullptr);
        m_thread->exit(0);
        releaseThread();
        // The disconnect above cut off slot_ConnectThreadFinished, which restores the text when
        // the run ends in time.
        m_btTest->setText(m_savedButtonText);
    }
    QApplication::restoreOverrideCursor();
    emit signal_setLogMess(QStringLiteral("Checking stopped"), QString());
}

// Leaves m_thread null, so slot_TestStations makes a new one. A thread still running may outlive
// the dialog and is deleted through its finished signal; one that is not running is deleted here.
void ConnectLogDlg::releaseThread()
{
    if (!m_thread)
        return;
    nsConnectLog::ConnectThread *thread = m_thread;
    m_thread = nullptr;
    disconnect(thread, nullptr, this, nullptr);
    if (thread->isRunning()) {
        thread->setParent(nullptr);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        // It may have ended between the check and the connection.
        if (thread->isFinished())
            thread->deleteLater();
    } else {
        delete thread;
    }
}

void ConnectLogDlg::slot_Close()
{
    if (m_thread)
        stopTest();
    // Tells reject() that the stop is already done, so it is not run a second time. Cleared
    // afterwards, as the dialog object can be shown again.
    m_closing = true;
    reject();
    m_closing = false;
}

void ConnectLogDlg::reject()
{
    // Escape and the window's close box stop a test as Close does.
    if (!m_closing && m_thread)
        stopTest();
    QT_EXT::BaseDialog::reject();
}

void ConnectLogDlg::slot_setLogMess(const QString &first, const QString &second)
{
    addLogLine(first, second);
}

void ConnectLogDlg::slot_setTotal(int total)
{
    m_pbProgress->setRange(1, total);
    m_total = total;
}

void ConnectLogDlg::slot_setProgress(int count)
{
    setWindowTitle(QStringLiteral("%1 of %2").arg(count).arg(m_total));
    m_pbProgress->setValue(count);
}

void ConnectLogDlg::slot_setFinished(int failed)
{
    // The box belongs to the window behind the dialog; a dialog without a parent gives it none.
    QWidget *parent = parentWidget() ? parentWidget()->window() : nullptr;
    QT_EXT::msgInformation(QT_EXT::countText(failed, tr("station failed to connect"), tr("stations failed to connect")),
                           QString(), parent);
}

// Reached when a run ends by itself or within the wait in stopTest; the saved text brings the
// button back from "Stop".
void ConnectLogDlg::slot_ConnectThreadFinished()
{
    m_btTest->setText(m_savedButtonText.isEmpty() ? tr("Test Stations") : m_savedButtonText);
}
