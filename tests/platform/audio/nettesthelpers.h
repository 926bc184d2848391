// Shared by the internet-stream suites: what DOWNLOADPROC and the META sync
// saw, in the order they saw it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

#include "audio/bass.h"

namespace AudioTest {

struct DownloadLog
{
    QMutex mutex;
    QByteArray data;              // bytes with length > 0, in order
    QList<QByteArray> statuses;   // length-0 texts (whole tag blocks)
    bool statusFirst = false;     // a status came before any data
    std::atomic<bool> ended{false};
    int endCalls = 0;
    int callsAfterEnd = 0;
    // Per META sync: the bytes DOWNLOADPROC had delivered, and the tag.
    QList<qint64> metaAt;
    QList<QByteArray> metaTags;
    HSTREAM handle = 0;

    static void proc(const void *buffer, DWORD length, void *user)
    {
        auto *self = static_cast<DownloadLog *>(user);
        QMutexLocker g(&self->mutex);
        if (self->ended)
            ++self->callsAfterEnd;
        if (length > 0) {
            self->data.append(static_cast<const char *>(buffer), int(length));
        } else if (buffer) {
            if (self->data.isEmpty() && self->statuses.isEmpty())
                self->statusFirst = true;
            const char *p = static_cast<const char *>(buffer);
            QByteArray block;
            while (*p) {
                int n = int(qstrlen(p));
                block.append(p, n + 1);
                p += n + 1;
            }
            self->statuses.append(block);
        } else {
            ++self->endCalls;
            self->ended = true;
        }
    }

    static void metaSync(HSYNC, DWORD channel, DWORD, void *user)
    {
        auto *self = static_cast<DownloadLog *>(user);
        const char *tag = BASS_ChannelGetTags(channel, BASS_TAG_META);
        QMutexLocker g(&self->mutex);
        self->metaAt.append(self->data.size());
        self->metaTags.append(tag ? QByteArray(tag) : QByteArray());
    }

    QByteArray bytes()
    {
        QMutexLocker g(&mutex);
        return data;
    }
};

// A tag block (NUL-separated lines ended by an empty one) as a list.
inline QList<QByteArray> tagLines(const char *block)
{
    QList<QByteArray> lines;
    if (!block)
        return lines;
    while (*block) {
        lines.append(QByteArray(block));
        block += qstrlen(block) + 1;
    }
    return lines;
}

} // namespace AudioTest
