#pragma once
// What the program asks of its surroundings at a given moment: the modifier
// keys held down and the time of day. Tests put a fixed answer in place for
// a scope.

#include <QDateTime>
#include <Qt>

namespace QT_EXT {

// The modifier keys held down right now (the real keyboard state, not the
// state of the last event), unless a test overrides them.
Qt::KeyboardModifiers keyboardModifiers();

// The current local date and time, unless a test overrides it.
QDateTime clock();

// Overrides the modifier keys for its lifetime.
class ScopedKeyboardModifiers
{
public:
    explicit ScopedKeyboardModifiers(Qt::KeyboardModifiers modifiers);
    ~ScopedKeyboardModifiers();
    ScopedKeyboardModifiers(const ScopedKeyboardModifiers &) = delete;
    ScopedKeyboardModifiers &operator=(const ScopedKeyboardModifiers &) = delete;
    void set(Qt::KeyboardModifiers modifiers);

private:
    bool m_hadPrevious = false;
    Qt::KeyboardModifiers m_previous;
};

// Fixes the clock for its lifetime; it moves only when told.
class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime &now);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
    void set(const QDateTime &now);
    void advanceSecs(qint64 seconds);
    void advanceMSecs(qint64 ms);

private:
    bool m_hadPrevious = false;
    QDateTime m_previous;
};

} // namespace QT_EXT
