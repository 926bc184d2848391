#pragma once
// The main function of a suite that shows pages with QtWebEngine: the
// engine needs shared GL contexts before the application exists, software
// drawing without a display, and (as root) its sandbox switched off.
//
//     ONDAVIA_WEBENGINE_TEST_MAIN(TestBrowserLinks)

#include <QApplication>
#include <QtTest>

#include <unistd.h>

namespace TestSupport {

inline void prepareWebEngine()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace TestSupport

#define ONDAVIA_WEBENGINE_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        TestSupport::prepareWebEngine();                                                                               \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
