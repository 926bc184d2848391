// An encoder program as a child process: samples to its standard input,
// its standard output to ENCODEPROC. Started from an argument vector, never
// through a shell; its error output is discarded.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "audio/encoder.h"

namespace ondaudio {

class ProgramEncoder : public Encoder
{
public:
    ProgramEncoder(const std::shared_ptr<Channel> &channel, DWORD flags, ENCODEPROC *proc, void *user,
                   std::vector<std::string> arguments);
    ~ProgramEncoder() override;

    int start() override;

    // How long stop() lets the program finish its output before ending it.
    static void setFinishTimeoutMs(int ms);

private:
    static void adaptForOggenc(std::vector<std::string> &args, EncoderInput &input);
    void run() override;
    void closeInput();
    void reap();

    std::vector<std::string> m_args; // [0] is the resolved program
    pid_t m_pid = -1;
    int m_in = -1;   // our end of the program's standard input
    int m_out = -1;  // our end of its standard output, or the process itself
    bool m_outIsProcess = false; // its output goes to /dev/null; m_out says when it ends
};

} // namespace ondaudio
