#pragma once

// What the fuzz targets share at their start and in their checks: the
// application object their parsers need, the program's settings in a home
// of the run's own, and the check that stops the run where the fuzzer sees
// it. A target includes it as "../fuzzstart.h"; the settings part is there
// for a target that defines FUZZ_WITH_SETTINGS first (it links OndaviaCore),
// each application object for a target whose libraries bring its headers.
//
// The application objects are made once and never destroyed: the fuzzer
// ends the process. Parsers that make images or fonts need the GUI one,
// views the widgets one, both on the offscreen platform.

#if __has_include(<QCoreApplication>)
#include <QCoreApplication>
#endif
#if __has_include(<QGuiApplication>)
#include <QGuiApplication>
#endif
#if __has_include(<QApplication>)
#include <QApplication>
#endif
#ifdef FUZZ_WITH_SETTINGS
#include "../tests/support/settingsfixture.h"
#endif

#include <cstdlib>

namespace FuzzStart {

// A failed check is a crash the fuzzer keeps the input of.
inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

#if __has_include(<QCoreApplication>)
inline void startCoreApplication(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
}
#endif

#if __has_include(<QGuiApplication>)
inline void startGuiApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
}
#endif

#if __has_include(<QApplication>)
inline void startWidgetsApplication(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
}
#endif

#ifdef FUZZ_WITH_SETTINGS
// The program's settings in a temporary home, for the whole run.
inline void useOwnSettings()
{
    static SettingsFixture *settings = new SettingsFixture;
    Q_UNUSED(settings);
}
#endif

} // namespace FuzzStart

using FuzzStart::check;
