/*
 * Reports the modifier keys and the time from one process-wide Overrides record when a scope has
 * filled it, and from Qt otherwise. A scope object saves the previous setting before writing its
 * own and puts it back on destruction, so nested scopes of one kind must end in reverse order of
 * creation. The record is read and written without a lock.
 */
#include "environment.h"

#include <QGuiApplication>

namespace QT_EXT {

namespace {

struct Overrides
{
    bool modifiersSet = false;
    Qt::KeyboardModifiers modifiers;
    bool clockSet = false;
    QDateTime now;
};

Overrides &overrides()
{
    static Overrides o;
    return o;
}

} // namespace

Qt::KeyboardModifiers keyboardModifiers()
{
    if (overrides().modifiersSet)
        return overrides().modifiers;
    // Without a QGuiApplication there is no keyboard to query, so the answer is no modifiers.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

QDateTime clock()
{
    if (overrides().clockSet)
        return overrides().now;
    return QDateTime::currentDateTime();
}

ScopedKeyboardModifiers::ScopedKeyboardModifiers(Qt::KeyboardModifiers modifiers)
    : m_hadPrevious(overrides().modifiersSet), m_previous(overrides().modifiers)
{
    set(modifiers);
}

ScopedKeyboardModifiers::~ScopedKeyboardModifiers()
{
    overrides().modifiersSet = m_hadPrevious;
    overrides().modifiers = m_previous;
}

void ScopedKeyboardModifiers::set(Qt::KeyboardModifiers modifiers)
{
    overrides().modifiersSet = true;
    overrides().modifiers = modifiers;
}

ScopedClock::ScopedClock(const QDateTime &now)
    : m_hadPrevious(overrides().clockSet), m_previous(overrides().now)
{
    set(now);
}

ScopedClock::~ScopedClock()
{
    overrides().clockSet = m_hadPrevious;
    overrides().now = m_previous;
}

void ScopedClock::set(const QDateTime &now)
{
    overrides().clockSet = true;
    overrides().now = now;
}

// Steps from the time in force, so calls add up: 12:00:00 plus 61 and then 59 seconds gives
// 12:02:00.
void ScopedClock::advanceSecs(qint64 seconds)
{
    set(overrides().now.addSecs(seconds));
}

void ScopedClock::advanceMSecs(qint64 ms)
{
    set(overrides().now.addMSecs(ms));
}

} // namespace QT_EXT
