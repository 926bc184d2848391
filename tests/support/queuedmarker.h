#pragma once

// A check that something did not happen waits for a marker that comes
// after it, not for a fixed time: a marker posted to an object's thread is
// handled after every event posted there before it, so whatever those
// events start has started once the marker is back.
//
//   QVERIFY(TestSupport::handleQueuedEvents(&window));
//   QCOMPARE(server.requestCount(), 1);

#include <QMetaObject>
#include <QObject>
#include <QTest>

#include <memory>

namespace TestSupport {

inline bool handleQueuedEvents(QObject *context, int timeoutMs = 5000)
{
    // Shared with the marker: a marker handled after a timed-out wait finds
    // its flag still there.
    auto handled = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(context, [handled] { *handled = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&handled] { return *handled; }, timeoutMs);
}

} // namespace TestSupport
