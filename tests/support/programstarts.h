#pragma once
// Records the programs the application starts (QT_EXT::startProgram)
// instead of starting them, and answers with the result the test set (true
// unless told otherwise). One at a time; the real start returns when it ends.
//
//     TestSupport::ScopedProgramStarts starts;
//     window.startVlcPlayer("http://127.0.0.1/watch?v=abc");
//     QCOMPARE(starts.last().arguments, QStringList({"--started-from-file", "http://127.0.0.1/watch?v=abc"}));
//
// onStart runs a test's own reaction to a start (a fake companion that opens
// its endpoint, as the real program would).

#include "programstart.h"

#include <QFileInfo>
#include <QList>

#include <functional>

namespace TestSupport {

class ScopedProgramStarts
{
public:
    ScopedProgramStarts()
    {
        QT_EXT::setProgramStartHook([this](const QT_EXT::ProgramStart &start) {
            m_starts.append(start);
            if (onStart)
                onStart(start);
            return result;
        });
    }
    ~ScopedProgramStarts() { QT_EXT::setProgramStartHook(QT_EXT::ProgramStartHook()); }
    ScopedProgramStarts(const ScopedProgramStarts &) = delete;
    ScopedProgramStarts &operator=(const ScopedProgramStarts &) = delete;

    const QList<QT_EXT::ProgramStart> &starts() const { return m_starts; }
    int count() const { return m_starts.size(); }
    QT_EXT::ProgramStart last() const { return m_starts.isEmpty() ? QT_EXT::ProgramStart() : m_starts.last(); }
    // The file names of the programs started, in order.
    QStringList programNames() const
    {
        QStringList names;
        for (const auto &start : m_starts)
            names << QFileInfo(start.program).fileName();
        return names;
    }
    void clear() { m_starts.clear(); }

    bool result = true;
    std::function<void(const QT_EXT::ProgramStart &)> onStart;

private:
    QList<QT_EXT::ProgramStart> m_starts;
};

} // namespace TestSupport
