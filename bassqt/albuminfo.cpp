/*
 * Stores what a look-up found about an album, with disc and track records made only when first
 * needed. A track number of -1 marks an unused slot, which isEmpty() and clear() rely on.
 */
#include "albuminfo.h"

#include <algorithm>

namespace BASS {

void Disc::setTrack(const QString &name, int n)
{
    if (n < 0 || n >= MAX_TRACKS)
        return;
    if (m_tracks.isEmpty())
        m_tracks.resize(MAX_TRACKS);
    m_tracks[n].name = name;
    m_tracks[n].number = n;
}

bool Disc::isEmpty() const
{
    return std::all_of(m_tracks.cbegin(), m_tracks.cend(),
                       [](const Track &track) { return track.number == -1; });
}

void Disc::clear()
{
    m_foundTrack = -1;
    m_name.clear();
    for (Track &track : m_tracks)
        track.number = -1;
}

AlbumInfo::AlbumInfo()
{
    Clear();
}

AlbumInfo::~AlbumInfo() = default;

void AlbumInfo::Clear()
{
    m_artist.clear();
    m_detailPage.clear();
    m_album.clear();
    m_mediumImageUrl.clear();
    m_smallImageUrl.clear();
    m_largeImageUrl.clear();
    m_previewUrl.clear();
    m_genre.clear();
    m_foundTrack = -1;
    m_picture = QPixmap();
    m_discs.clear();
}

QString AlbumInfo::bestImageUrl() const
{
    if (!m_largeImageUrl.isEmpty())
        return m_largeImageUrl;
    if (!m_mediumImageUrl.isEmpty())
        return m_mediumImageUrl;
    return m_smallImageUrl;
}

Disc *AlbumInfo::disc(int n)
{
    // The first call makes all 5 discs, even for an n out of range, so the list holds either 0 or
    // 5. A copy taken before that call gets discs of its own.
    if (m_discs.isEmpty()) {
        for (int i = 0; i < MAX_DISCS; ++i)
            m_discs.append(QSharedPointer<Disc>::create());
    }
    if (n < 0 || n >= MAX_DISCS)
        return nullptr;
    return m_discs.at(n).data();
}

} // namespace BASS
