// Internet streams come with the network reader of the layer; until it is
// built here no URL can be opened.
#include "audio/streamfactory.h"

namespace ondaudio {

int openNetworkSource(const UrlRequest &, std::unique_ptr<ByteSource> &)
{
    return BASS_ERROR_NOTAVAIL;
}

} // namespace ondaudio
