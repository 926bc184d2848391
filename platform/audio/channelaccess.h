// Looking up a channel handle for an API call.
#pragma once

#include <memory>

#include "audio/channel.h"
#include "audio/errorstate.h"

namespace ondaudio {

// The channel of a handle, or null with error 5 set.
inline std::shared_ptr<Channel> findChannel(DWORD handle)
{
    auto ch = HandleTable::instance().findAs<Channel>(handle, HandleKind::Channel);
    if (!ch)
        setError(BASS_ERROR_HANDLE);
    return ch;
}

// Frees a channel: out of the table, then shut down. False when unknown.
bool freeChannel(DWORD handle);

} // namespace ondaudio
