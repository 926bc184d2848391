#pragma once

#include <QtGlobal>

#include <deque>

namespace BASS {

// How soon a recording split by title may start its next file. A station
// whose title changes again within MinSplitGapMs of the last split (one
// that sends a title after every byte, or a title and its correction)
// goes on in the current file; and one recording opens at most
// MaxFilesPerMinute files in any minute, its first file included. The
// first title change after the start always splits.
class SplitPacer
{
public:
    static constexpr qint64 MinSplitGapMs = 2000;
    static constexpr int MaxFilesPerMinute = 10;

    // A recording's first file was opened at the time given.
    void started(qint64 nowMs);
    // A split opened the next file.
    void split(qint64 nowMs);
    // Whether a title change at that time may start a new file.
    bool allowsSplit(qint64 nowMs);

    // Milliseconds of a steady clock, for the times above.
    static qint64 nowMs();

private:
    void forgetBefore(qint64 nowMs);

    qint64 m_lastSplitMs = -1;
    // When the files of the last minute were opened, oldest first.
    std::deque<qint64> m_opened;
};

} // namespace BASS
