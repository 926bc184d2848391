#include "logcategories.h"
#include "appsettings.h"
#include "companionsettings.h"
#include "mainwindow.h"
#include "qtsingleapplication.h"
#include "registryguard.h"

#include <QSettings>

int main(int argc, char *argv[])
{
    QT_EXT::quietDefaultLogging();
    QT_EXT::QtSingleApplication app(argc, argv);
    // A copy that runs already takes the sites' addresses handed to this
    // one, and comes to the front.
    if (app.sendMessage(QT_EXT::CompanionSettings::startMessage(QStringLiteral("Wake up!"), app.arguments()), 5000))
        return 0;
    QT_EXT::installRegistryGuard();
    // The sites' addresses the main program hands over when it starts the
    // player, kept for the window and for later starts.
    {
        AppSettings settings;
        QSettings ini;
        QT_EXT::CompanionSettings::apply(app.arguments(), MainWindow::siteKeys(), ini);
    }

    auto *window = new MainWindow;
    window->show();
    app.setActivationWindow(window);
    QObject::connect(&app, &QT_EXT::QtSingleApplication::messageReceived, window, &MainWindow::slot_oneInstance);
    const int code = app.exec();
    delete window;
    return code;
}
