/*
 * Resets a header set by assigning a default-constructed one over it.
 */
#include "streamheaders.h"

namespace BASS {

void StreamHeaders::Clear()
{
    *this = StreamHeaders();
}

} // namespace BASS
