// AAC (LC) encoded in process with libavcodec, for the AAC encoder
// programs this system does not have (faac, enc_aacplus): the same calls,
// ADTS frames to ENCODEPROC. The bitrate comes from the command line
// (faac "-b<kbps>", enc_aacplus "--cbr <bit/s>"); the sample format is the
// channel's own, whatever the command line announces.
#pragma once

#include <string>
#include <vector>

#include "audio/avaudiowriter.h"
#include "audio/encoder.h"

namespace ondaudio {

class AacEncoder : public Encoder
{
public:
    AacEncoder(const std::shared_ptr<Channel> &channel, DWORD flags, ENCODEPROC *proc, void *user,
               const std::vector<std::string> &arguments);

    int start() override;

    // Program names served by this encoder.
    static bool handles(const std::string &programBaseName);
    // The bitrate in bit/s the command line asks for, 0 when none.
    static long long bitrateFromArguments(const std::vector<std::string> &arguments);

private:
    void run() override;

    AvAudioWriter m_writer;
    long long m_bitrate = 0;
};

} // namespace ondaudio
