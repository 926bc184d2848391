#pragma once
// What a suite needs from the machine (a program, a service, a library
// feature). When it is missing, ONDAVIA_MISSING ends the test: on a CI
// machine (the variable CI set) as a failure that names what is missing, so a
// machine without it can never report green; elsewhere as a skip with the
// same text, which the test command lists at the end of its run.
//
//     if (!TestSupport::ffmpegAvailable())
//         ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");

#include <QByteArray>
#include <QtTest>

namespace TestSupport {

inline bool onCiMachine()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != "0" && ci != "false" && ci != "no";
}

// Whether this suite was built with AddressSanitizer or ThreadSanitizer:
// every step runs a few times slower there, so a bound on how soon the window
// answers is wider.
constexpr bool sanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace TestSupport

#define ONDAVIA_MISSING(what)                                                              \
    do {                                                                                   \
        const QByteArray ondaviaMissingText_ = QByteArray(what);                           \
        if (TestSupport::onCiMachine())                                                    \
            QFAIL(("missing on this CI machine: " + ondaviaMissingText_).constData());     \
        QSKIP(ondaviaMissingText_.constData());                                            \
    } while (false)
