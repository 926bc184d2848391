#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class CleanupRecordings;

// The worker thread of the clean-up: runs its owner's clean-up and keeps the
// number of files that run removed.
class CleanupRecordingsThread : public QThread
{
    Q_OBJECT

public:
    explicit CleanupRecordingsThread(CleanupRecordings *owner);

    int deletedCount() const { return m_deletedCount.load(); }

protected:
    void run() override;

private:
    CleanupRecordings *m_owner = nullptr;
    std::atomic<int> m_deletedCount{0};
};

// Moves the audio recordings ("*.mp3", "*.ogg", "*.wma", "*.aac", any case,
// at every folder depth below the music recordings folder) that were created
// before today minus "CleanUpOldRecordingsDays" days to the trash, on a
// worker thread. Days of 0 or less mean off. A file counts as created on the
// earlier of its birth time (where the file system keeps one) and its last
// modification; a file with neither is left alone. The worker always uses the
// trash, whatever keys are held.
class CleanupRecordings : public QObject
{
    Q_OBJECT

public:
    explicit CleanupRecordings(QObject *parent = nullptr);
    // Waits for a running worker to end.
    ~CleanupRecordings() override;

    bool isRunning() const;
    // Reads the days and the folder, then starts the worker. Not while a run
    // is active.
    void start(bool announce);
    // False at once when idle. Otherwise asks the worker to end after its
    // current file and waits until it has ended, at most 2000 ms; with force
    // it waits for the end however long it takes. The thread is never
    // terminated.
    bool stop(bool force);
    bool announceResult() const { return m_announceResult; }

    // The run itself, on the worker thread: the number of files trashed.
    int cleanup();

    // An audio recording a run looks at, with its birth time (-1 where the
    // file system keeps none) and its last modification, in ms since the
    // epoch (-1 when unknown).
    struct Recording
    {
        QString path;
        qint64 birthMs = -1;
        qint64 modifiedMs = -1;
    };
    // The audio recordings at every depth below a folder; hidden (dot)
    // folders and links to folders are not entered, hidden files skipped.
    static QList<Recording> findRecordings(const QString &folder);
    // Whether a file came into being before a moment: it did on the earlier
    // of a valid birth time and a valid modification; with neither it is
    // not taken as old.
    static bool createdBefore(qint64 birthMs, qint64 modifiedMs, qint64 limitMs);

signals:
    // The files moved to the trash by the run that just ended, and the flag
    // given to start.
    void signal_finished(int count, bool announce);

private slots:
    void slot_finished();

private:
    CleanupRecordingsThread m_thread;
    bool m_announceResult = false;
    std::atomic_bool m_abortRequested{false};
    // What start read for the run (on the caller's thread).
    int m_days = 0;
    QString m_folder;
    QDate m_cutoff;
};
