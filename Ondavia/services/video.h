/*
 * Wraps a video record in a QObject with shorthand accessors and a checked mark kept outside the
 * record.
 */
#pragma once

#include "downloadvideo.h"

#include <QObject>
#include <QSharedPointer>

// Holds one video record for the lists that keep videos by pointer.
class Video : public QObject
{
    Q_OBJECT

public:
    explicit Video(QObject *parent = nullptr);
    explicit Video(const DownloadVideo &record);
    // A new object without a parent, since a QObject cannot be copied itself; its checked mark
    // starts false.
    Video(const Video &other);
    Video &operator=(const Video &other);
    ~Video() override;

    void setVideo(const DownloadVideo &record) { m_record = record; }
    // Hands out the stored record itself, so a change made through it shows in the getters below.
    DownloadVideo &record() { return m_record; }
    const DownloadVideo &record() const { return m_record; }

    bool isEmpty() const { return m_record.isEmpty(); }
    QString videoId() const { return m_record.videoId; }
    QString title() const { return m_record.title; }
    QString url() const { return m_record.url; }
    QString file() const { return m_record.file; }
    QString thumbnailUrl() const { return m_record.thumbnailUrl; }
    int status() const { return m_record.status; }

    void setTitle(const QString &title) { m_record.title = title; }
    void setStatus(int status) { m_record.status = status; }
    void clearId() { m_record.clearId(); }

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

private:
    DownloadVideo m_record;
    bool m_checked = false;
};
