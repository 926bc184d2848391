#pragma once

#include "basedialog.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

class Preset;
class QCheckBox;
class QGridLayout;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace nsConnectLog { class ConnectThread; }

// "Connect Log": the program's connection log, newest line first. For an
// administrator it also runs the station test over the stations of the
// window's current panel ("Test Stations", then "Stop").
class ConnectLogDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit ConnectLogDlg(QWidget *parent = nullptr);
    ~ConnectLogDlg() override;

    // The lines oldest first; shown newest first.
    void setLogLines(const QStringList &lines);
    // "first - second" as the newest line.
    virtual void addLogLine(const QString &first, const QString &second);

    QListWidget *listLog() const { return m_listLog; }
    QPushButton *btTest() const { return m_btTest; }
    QPushButton *btClose() const { return m_btClose; }
    QProgressBar *pbProgress() const { return m_pbProgress; }
    QCheckBox *chkIgnoreOnlyStations() const { return m_chkIgnoreOnlyStations; }
    nsConnectLog::ConnectThread *connectThread() const { return m_thread; }
    int total() const { return m_total; }

public slots:
    // A line of the window's own log, as it is written.
    void addLogLine(const QString &line);
    void slot_TestStations();
    void slot_Close();
    void slot_setLogMess(const QString &first, const QString &second);
    void slot_setFinished(int failed);
    void slot_setTotal(int total);
    void slot_setProgress(int count);
    void slot_ConnectThreadFinished();

signals:
    void signal_setLogMess(const QString &first, const QString &second);
    void signal_setTotal(int total);
    void signal_setProgress(int count);
    void signal_setFinished(int failed);

protected:
    void reject() override;

private:
    void startTest(bool reverse);
    void stopTest();
    // Lets go of the thread: released once it has ended.
    void releaseThread();

    QGridLayout *m_gridLayout = nullptr;
    QListWidget *m_listLog = nullptr;
    QPushButton *m_btClose = nullptr;
    QProgressBar *m_pbProgress = nullptr;
    QCheckBox *m_chkIgnoreOnlyStations = nullptr;
    QPushButton *m_btTest = nullptr;

    nsConnectLog::ConnectThread *m_thread = nullptr;
    QString m_savedButtonText;
    int m_total = 0;
    QList<QSharedPointer<Preset>> m_stations;
    // The longest wait for the test to end after Stop.
    static constexpr int StopWaitMs = 10000;
    bool m_closing = false;
};
