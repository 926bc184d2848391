/*
 * Enforces two limits on splitting, a gap since the last split and a count of files opened within
 * a sliding minute; callers ask allowsSplit() first and report the opened file through split().
 */
#include "splitpacer.h"

#include <chrono>

namespace BASS {

namespace {

constexpr qint64 MinuteMs = 60000;

} // namespace

void SplitPacer::started(qint64 nowMs)
{
    m_lastSplitMs = -1;
    m_opened.clear();
    m_opened.push_back(nowMs);
}

void SplitPacer::split(qint64 nowMs)
{
    m_lastSplitMs = nowMs;
    forgetBefore(nowMs);
    m_opened.push_back(nowMs);
}

bool SplitPacer::allowsSplit(qint64 nowMs)
{
    if (m_lastSplitMs >= 0 && nowMs - m_lastSplitMs < MinSplitGapMs)
        return false;
    forgetBefore(nowMs);
    return int(m_opened.size()) < MaxFilesPerMinute;
}

void SplitPacer::forgetBefore(qint64 nowMs)
{
    // An opening exactly 60000 ms old no longer counts.
    while (!m_opened.empty() && nowMs - m_opened.front() >= MinuteMs)
        m_opened.pop_front();
}

qint64 SplitPacer::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace BASS
