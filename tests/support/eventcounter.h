#pragma once

// Counts the events of one type an object gets (paints, layout requests,
// posted events), through an event filter that lets every event on.
//
//   TestSupport::EventCounter paints(&meter, QEvent::Paint);
//   ...
//   QCOMPARE(paints.count, 1);

#include <QEvent>
#include <QObject>

namespace TestSupport {

class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type)
        : m_type(type)
    {
        if (watched)
            watched->installEventFilter(this);
    }

    int count = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace TestSupport
