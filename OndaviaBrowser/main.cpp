#include "logcategories.h"
#include "browserdialog.h"
#include "browsersettings.h"
#include "companionsettings.h"
#include "terminationwatcher.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QT_EXT::quietDefaultLogging();
    // The engine's sandbox cannot start for root; a user keeps it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fprintf(stderr, "OndaviaBrowser: running as root, the web engine's sandbox is off\n");
    }
    // Without a display the pages are drawn in software.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OndaviaBrowser"));
    QApplication::setOrganizationName(QStringLiteral("Quenvale"));
    // The TuneIn addresses the main program hands over when it starts the
    // helper, kept for the link catching and for later starts.
    QT_EXT::CompanionSettings::apply(app.arguments(),
                                     {QLatin1String(BrowserSettings::TuneInTuneUrl),
                                      QLatin1String(BrowserSettings::TuneInDirectoryUrl)},
                                     *BrowserSettings::open());

    BrowserDialog dialog;
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &dialog, &QDialog::close);
    QObject::connect(&dialog, &QDialog::finished, &app, &QApplication::quit);
    dialog.show();
    return app.exec();
}
