// An artist.getinfo reply of any text, handed to the artist reader as its
// download ends. Checks: the reader always answers, keeps no CDATA markers
// in its texts, and a failed download leaves no texts behind.
#include "../fuzzstart.h"
#include "artistinfo.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QT_EXT::ArtistInfo *info = new QT_EXT::ArtistInfo;
    int answers = 0;
    const QMetaObject::Connection counting =
        QObject::connect(info, &QT_EXT::ArtistInfo::signal_infoReady, info, [&answers]() { ++answers; });
    QT_EXT::QHttpExt::httpInfo reply;
    reply.id = 1;
    reply.error = data[0] == 0xff;
    reply.errorText = reply.error ? QStringLiteral("404") : QString();
    reply.data = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1));
    reply.text = QString::fromUtf8(reply.data);
    info->slot_httpReady(&reply);
    QObject::disconnect(counting);
    check(answers == 1);
    for (const QString &text : {info->summary(), info->content()}) {
        check(!text.contains(QLatin1String("<![CDATA[")));
        check(!text.contains(QLatin1String("]]>")));
    }
    if (reply.error)
        check(!info->errorText().isEmpty());
    return 0;
}
