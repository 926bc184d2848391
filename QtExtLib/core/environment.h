#pragma once
// What the program asks of its surroundings at a given moment: the modifier
// keys held down and the time of day. The program asks keyboardModifiers()
// in place of QApplication::keyboardModifiers or queryKeyboardModifiers, and
// clock() in place of QDateTime::currentDateTime where a test must move time
// (write it QT_EXT::clock(): ::clock of <ctime> is a different function).
// Tests put a fixed answer in place for a scope:
//
//     QT_EXT::ScopedKeyboardModifiers mods(Qt::ControlModifier);
//     QT_EXT::ScopedClock clock(QDateTime({2024, 3, 1}, {12, 0}));
//     clock.advanceSecs(61);                        // a minute later, at once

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
