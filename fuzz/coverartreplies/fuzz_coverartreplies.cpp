// Feeds arbitrary cover-art search replies to the readers of every source.
// Input: one byte that picks the source, then the reply. Checks that the
// pool never grows past its ten records and that the selected album stays
// inside it.
#include "../fuzzstart.h"
#include "coverart.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

// Album records hold a picture, so the GUI side of Qt must be up.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int sources[] = {1, 8, 9, 10, 11, 0};
    const int pick = data[0] % 6;
    const QByteArray reply(reinterpret_cast<const char *>(data + 1), int(size - 1));
    static BASS::CoverArt *art = new BASS::CoverArt;
    CDownloadInfo song;
    song.setArtist(QStringLiteral("The Night Owls"));
    song.setTitle(QStringLiteral("Harbour City"));
    song.source = sources[pick];
    if (pick == 5)
        art->parseStoreReply(song, reply);
    else
        art->parseReply(song, reply);
    check(art->albumPool().size() <= BASS::CoverArt::AlbumPoolSize);
    check(art->selectedAlbum() >= 0 && art->selectedAlbum() < BASS::CoverArt::AlbumPoolSize);
    check(art->openDownloads() == 0);
    check(art->http()->recordCount() == 0);
    return 0;
}
