/*
 * Empties the metadata record, setting the duration back to 0.
 */
#include "cmetadata.h"

namespace BASS {

void CMetaData::Clear()
{
    m_title.clear();
    m_streamUrl.clear();
    m_imageUrl.clear();
    m_album.clear();
    m_rawText.clear();
    m_duration = 0;
}

} // namespace BASS
