// The cookie jar's file of any bytes. The first byte picks the form: even,
// the rest is the stored cookie list itself; odd, it is the whole
// "cookies.ini" the jar loads. Checks: a stored list writes and reads back
// as the same cookies, and a loaded jar answers for a site and saves.
#include "../fuzzstart.h"
#include "cookiejar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

QList<QByteArray> rawForms(const QList<QNetworkCookie> &cookies)
{
    QList<QByteArray> forms;
    for (const QNetworkCookie &cookie : cookies)
        forms << cookie.toRawForm(QNetworkCookie::Full);
    return forms;
}

QTemporaryDir *g_dir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    g_dir = new QTemporaryDir;
    // The jar's policies are read from the program's own settings: those of
    // a home of its own.
    qputenv("HOME", QFile::encodeName(g_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_dir->filePath(QStringLiteral(".config"))));
    FuzzStart::startCoreApplication(argc, argv);
    QT_EXT::CookieJar::registerTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] % 2 == 0) {
        const QList<QNetworkCookie> cookies = QT_EXT::CookieJar::decodeCookies(bytes);
        const QList<QNetworkCookie> again = QT_EXT::CookieJar::decodeCookies(QT_EXT::CookieJar::encodeCookies(cookies));
        check(rawForms(again) == rawForms(cookies));
        return 0;
    }
    // A folder of its own for every input: the settings reader keeps files it
    // read, by name.
    static int run = 0;
    const QString folder = g_dir->filePath(QString::number(++run));
    QDir().mkpath(folder);
    {
        QFile file(folder + QStringLiteral("/cookies.ini"));
        check(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        QT_EXT::CookieJar jar(nullptr, nullptr, folder);
        jar.load();
        (void)jar.cookiesForUrl(QUrl(QStringLiteral("http://127.0.0.1/page")));
        (void)jar.blockedCookies();
        jar.save();
    }
    QDir(folder).removeRecursively();
    return 0;
}
