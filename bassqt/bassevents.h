#pragma once

namespace BASS {

// Engine events: the code and parameter that leave the engine through
// PostEvent (and the Qt layer's sig_bassEvent).
enum BassEvent : unsigned {
    WM_BASS_STALL = 0x8065,              // 0 stalled, 1 resumed
    WM_BASS_METADATA = 0x8066,           // 0; the song changed
    WM_BASS_RECORDING_STOPPED = 0x806C,  // 0
    WM_BASS_END = 0x8070,                // the end sync's data (0 normal end)
    WM_BASS_WRITE_ERROR = 0x8075,        // 0; the recording is being stopped
    WM_BASS_CANCELED = 0x8080,           // 0; an open or connection was cancelled
    WM_BASS_CONNECTING = 0x8081,         // the stream kind about to be created
    WM_BASS_CONNECTED = 0x8082,          // 0; playback started
    WM_BASS_STOPPED = 0x8085,            // 0; the stream was stopped and released
};

} // namespace BASS
