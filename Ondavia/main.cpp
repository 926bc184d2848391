// The main program: one copy per user, its main window and the event loop.
#include "logcategories.h"
#include "core/startarguments.h"
#include "mainwindow/vantrelo.h"
#include "messageboxes.h"
#include "networkaccess.h"
#include "qtsingleapplication.h"
#include "registryguard.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "settings/uninstall.h"
#include "terminationwatcher.h"

#include <QDir>

namespace {

// "/uninstall": the data, settings and caches go on Yes; nothing else happens.
int uninstall()
{
    Uninstall::run(Uninstall::placesOf(AppSettings::instance()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QT_EXT::quietDefaultLogging();
    QT_EXT::installRegistryGuard();
    QT_EXT::NetworkAccess::stopInterfacePolling();
    QT_EXT::QtSingleApplication app(argc, argv, true);
    QApplication::setApplicationName(QString::fromLatin1(AppSettings::applicationName()));
    QApplication::setOrganizationName(QString::fromLatin1(AppSettings::organizationName()));

    // Ended from outside (session end, kill): no questions, but the streams
    // stop, recordings finish and the settings are written. A request that
    // comes before the event loop runs is answered as soon as it does; once
    // the window is there it goes to the window (below).
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &app,
                     [] { QCoreApplication::exit(0); });

    const StartArguments start = StartArguments::parse(app.arguments().mid(1), QDir::currentPath());
    if (start.action == StartArguments::Uninstall)
        return uninstall();

    // A running copy takes the start message (with the file or address to
    // play) and this copy ends.
    if (app.sendMessage(start.startMessage, 5000))
        return 0;

    if (!start.languageName.isEmpty()) {
        AppSettings &settings = AppSettings::instance();
        const QString file = CLangManager::fileNameFromSwitch(start.languageName, settings.GetLanguagesFolder());
        if (!file.isEmpty())
            settings.SetLangFile(file);
    }

    int result = 0;
    {
        Vantrelo window;
        g_mainWindow = &window;
        setMainWindowApi(&window);
        // From now on an end from outside is a quit without questions: the
        // companions are told before the event loop ends.
        QObject::disconnect(&termination, nullptr, &app, nullptr);
        QObject::connect(&termination, &TerminationWatcher::terminationRequested, &window,
                         [&window] { window.quit(false); });
        // Only the window decides what a start message shows.
        app.setActivationWindow(&window, false);
        QObject::connect(&app, &QT_EXT::QtSingleApplication::messageReceived, &window, &Vantrelo::slot_oneInstance);
        window.showAtStart(start.scheduled);
        // The sound system, the station lists and a "/play" start or the
        // file or address given follow once the event loop runs (the window
        // schedules them itself).
        window.setStartArguments(app.arguments().mid(1));
        result = app.exec();
    }
    return result;
}
