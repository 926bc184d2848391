// A WMA file writer (BASS_WMA_EncodeOpenFile): Windows Media Audio 2 in an
// ASF file, encoded in process by libavcodec. Samples come from a DSP (the
// mixing thread) or the input-recording thread and are queued; a thread of
// the writer encodes and writes them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/avaudiowriter.h"
#include "audio/bass.h"
#include "audio/bytering.h"
#include "audio/handletable.h"

namespace ondaudio {

class WmaWriter : public HandleObject
{
public:
    ~WmaWriter() override;
    HandleKind kind() const override { return HandleKind::WmaEncoder; }

    // Opens the file; bitrate in bit/s, or a quality of 1 to 100 (variable
    // bitrate, mapped onto a bitrate the encoder takes). Returns 0 or a
    // layer error code.
    int open(int rate, int chans, DWORD flags, DWORD bitrate, const std::string &path);
    // Samples as the open flags say (float, 8-bit or 16-bit). False once
    // writing has failed (e.g. the disk is full); the file keeps what was
    // written.
    bool write(const void *buffer, DWORD length);
    // Encodes what is queued, ends the file; true when all went well.
    bool close();

    // The bitrates (flags BASS_WMA_ENCODE_RATES_CBR) or the qualities
    // (BASS_WMA_ENCODE_RATES_VBR) offered for a format, 0-terminated, or
    // null when the format cannot be encoded.
    static const DWORD *rates(int rate, int chans, DWORD flags);
    static int64_t bitrateForQuality(int quality, int chans);

private:
    void run();

    AvAudioWriter m_writer;
    ByteRing m_ring; // float samples
    std::vector<float> m_convert;
    std::thread m_thread;
    int m_chans = 2;
    int m_inBytes = 4;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_closing{false};
    bool m_closed = false;
};

} // namespace ondaudio
