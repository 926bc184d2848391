#include "mainwindow.h"
#include "qtsingleapplication.h"
#include "registryguard.h"

int main(int argc, char *argv[])
{
    QT_EXT::QtSingleApplication app(argc, argv);
    if (app.sendMessage(QStringLiteral("Wake up!"), 5000))
        return 0;
    QT_EXT::installRegistryGuard();

    auto *window = new MainWindow;
    window->show();
    app.setActivationWindow(window);
    QObject::connect(&app, &QT_EXT::QtSingleApplication::messageReceived, window, &MainWindow::slot_oneInstance);
    const int code = app.exec();
    delete window;
    return code;
}
