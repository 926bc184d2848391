#include "audio/programencoder.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/channel.h"
#include "audio/commandline.h"

extern char **environ;

namespace ondaudio {

namespace {

std::atomic<int> g_finishTimeoutMs{20000};
// The most written to or read from the program at once, the size asked for
// its pipes (the most a user may ask for unless the system allows more):
// when samples come faster than real time (a file converted), six seconds
// of CD audio per wake-up on either side, as far as the queue gathers them.
constexpr size_t kChunk = size_t(1) << 20;
// How long the thread waits to gather a block of samples before it writes
// what it has: the program's output is read at the latest after this.
constexpr int kIdleWaitMs = 50;
// How soon the thread looks again whether the program has read the bytes
// handed to it by reference.
constexpr int kReadCheckMs = 5;

void setNonBlocking(int fd)
{
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0)
        fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

} // namespace

void ProgramEncoder::setFinishTimeoutMs(int ms)
{
    g_finishTimeoutMs = ms;
}

ProgramEncoder::ProgramEncoder(const std::shared_ptr<Channel> &channel, DWORD flags, ENCODEPROC *proc, void *user,
                               std::vector<std::string> arguments)
    : Encoder(channel, flags, proc, user)
    , m_args(std::move(arguments))
{
    const StreamFormat &f = channel->format();
    EncoderInput input = EncoderInput::from(flags, channel->flags(), f.freq, f.chans);
    if (programBaseName(m_args[0]) == "oggenc")
        adaptForOggenc(m_args, input);
    setInput(input);
}

void ProgramEncoder::adaptForOggenc(std::vector<std::string> &args, EncoderInput &input)
{
    // oggenc reads raw samples of 8, 16 or 24 bits only, and WAV files of
    // integer samples up to 24 bits or float. A WAV header says what the
    // samples are, so raw mode and its options (any of which turns raw mode
    // on) are dropped then; 32-bit samples go as float after a header and as
    // 16-bit without one.
    if (input.wavHeader) {
        std::vector<std::string> kept{args[0]};
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string &a = args[i];
            if (a == "-r" || a == "--raw" || a.rfind("--raw-", 0) == 0)
                continue;
            if (a == "-B" || a == "-C" || a == "-R") {
                ++i; // the value follows
                continue;
            }
            if (a.size() > 2 && (a.rfind("-B", 0) == 0 || a.rfind("-C", 0) == 0 || a.rfind("-R", 0) == 0))
                continue;
            kept.push_back(a);
        }
        args.swap(kept);
        if (input.bytesPerSample == 4)
            input.isFloat = true;
        return;
    }
    if (input.bytesPerSample != 4)
        return;
    input.bytesPerSample = 2;
    input.isFloat = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-B32" || args[i] == "--raw-bits=32")
            args[i] = "-B16";
        else if ((args[i] == "-B" || args[i] == "--raw-bits") && i + 1 < args.size() && args[i + 1] == "32")
            args[i + 1] = "16";
    }
}

ProgramEncoder::~ProgramEncoder()
{
    closeInput();
    if (m_out >= 0)
        ::close(m_out);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        reap();
    }
}

int ProgramEncoder::start()
{
    int inPipe[2], outPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0)
        return BASS_ERROR_MEM;
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        return BASS_ERROR_MEM;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output nobody takes goes straight to /dev/null; the program's end is
    // then seen on a descriptor of the process itself.
    const bool dropOutput = !m_proc;
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    if (dropOutput)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char *> argv;
    for (auto &a : m_args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&m_pid, m_args[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    if (rc != 0) {
        m_pid = -1;
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        return BASS_ERROR_FILEOPEN;
    }
    m_in = inPipe[1];
    m_out = outPipe[0];
    if (dropOutput) {
        const int process = int(::syscall(SYS_pidfd_open, m_pid, 0));
        if (process >= 0) {
            ::close(m_out);
            m_out = process;
            m_outIsProcess = true;
        }
    }
    setNonBlocking(m_in);
    setNonBlocking(m_out);
    // A larger pipe means fewer wake-ups; the size is only a wish.
    fcntl(m_in, F_SETPIPE_SZ, int(kChunk));
    if (!m_outIsProcess)
        fcntl(m_out, F_SETPIPE_SZ, int(kChunk));
    if (m_input.wavHeader) {
        std::vector<uint8_t> header = m_input.wavHeaderBytes();
        m_ring.push(header.data(), header.size());
    }
    launch();
    return BASS_OK;
}

void ProgramEncoder::closeInput()
{
    if (m_in >= 0) {
        ::close(m_in);
        m_in = -1;
    }
}

void ProgramEncoder::reap()
{
    if (m_pid <= 0)
        return;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

void ProgramEncoder::run()
{
    // A write to a program that has closed its input must fail with EPIPE,
    // not end the process: SIGPIPE stays blocked in this thread and any
    // pending one is taken away below.
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);

    using clock = std::chrono::steady_clock;
    // The samples are written from the queue itself, taken off as the pipe
    // accepts them.
    std::vector<uint8_t> output(kChunk);
    const uint8_t *pending = nullptr;
    size_t pendingLen = 0, pendingOff = 0;
    bool killed = false, hardKilled = false;
    clock::time_point finishBy{}, killedAt{};
    // Output nobody takes (no callback, or stopped from the callback) is
    // dropped in the kernel instead of being copied in to be thrown away.
    int sink = m_proc || m_outIsProcess ? -1 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // When nobody takes the output either, the queue's pages themselves go
    // into the pipe (vmsplice) instead of a copy of them; those bytes stay
    // in the queue, unchanged, until the program has read them (the pipe no
    // longer holds them). With a callback, a program that splices its input
    // on to its output would hand back pages the queue has refilled, so the
    // bytes are copied then.
    bool byReference = !m_proc;
    size_t inPipe = 0; // bytes of the queue's front the program has not read yet

    while (m_out >= 0) {
        if (m_in >= 0 && pendingOff == pendingLen) {
            // What the program has read of the bytes handed to it leaves the
            // queue (asked once a run is handed on: the pipe's lock is shared
            // with the program's reading).
            int unread = 0;
            if (inPipe > 0 && ::ioctl(m_in, FIONREAD, &unread) == 0 && size_t(unread) <= inPipe) {
                m_ring.consume(inPipe - size_t(unread));
                inPipe = size_t(unread);
            }
            pendingOff = 0;
            // While the program still reads what it was handed, look again
            // soon: its reading frees the queue, no wake-up says so.
            pendingLen = m_ring.peekAfter(inPipe, &pending, kChunk,
                                          std::chrono::milliseconds(inPipe > 0 ? kReadCheckMs : kIdleWaitMs), kChunk);
            if (pendingLen == 0 && inPipe == 0 && inputDone())
                closeInput(); // end of input: the program finishes its output
        }
        if ((m_inputEnded || m_abandoned) && finishBy == clock::time_point{})
            finishBy = clock::now() + std::chrono::milliseconds(m_abandoned ? 0 : g_finishTimeoutMs.load());

        pollfd fds[2];
        int n = 0;
        fds[n++] = pollfd{m_out, POLLIN, 0};
        const bool wantWrite = m_in >= 0 && pendingOff < pendingLen;
        if (wantWrite)
            fds[n++] = pollfd{m_in, POLLOUT, 0};
        int ready = ::poll(fds, nfds_t(n), wantWrite ? 20 : (m_in >= 0 ? 0 : 20));
        if (ready < 0 && errno != EINTR)
            break;

        if (wantWrite && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = -1;
            if (byReference) {
                iovec part{const_cast<uint8_t *>(pending + pendingOff), pendingLen - pendingOff};
                w = ::vmsplice(m_in, &part, 1, SPLICE_F_NONBLOCK);
                if (w < 0 && (errno == EINVAL || errno == ENOSYS)) {
                    byReference = false; // not here: written as usual
                    continue;
                }
            } else {
                w = ::write(m_in, pending + pendingOff, pendingLen - pendingOff);
            }
            if (w > 0) {
                pendingOff += size_t(w);
                if (byReference || inPipe > 0)
                    inPipe += size_t(w); // taken off once read (as those before it)
                else
                    m_ring.consume(size_t(w));
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                // The program no longer reads (it ended or closed its input).
                if (errno == EPIPE) {
                    timespec zero{0, 0};
                    sigtimedwait(&pipeSet, nullptr, &zero);
                }
                closeInput();
                m_running = false;
                m_ring.close();
            }
        }
        if (m_outIsProcess && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ::close(m_out); // the program has ended
            m_out = -1;
        } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (sink < 0 && m_abandoned)
                sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            ssize_t r = -1;
            if (sink >= 0) {
                r = ::splice(m_out, nullptr, sink, nullptr, kChunk, SPLICE_F_NONBLOCK);
                if (r < 0 && errno == EINVAL) {
                    ::close(sink); // no splicing here: read as usual
                    sink = -1;
                }
            }
            if (sink < 0)
                r = ::read(m_out, output.data(), output.size());
            if (r > 0) {
                if (sink < 0 && !m_abandoned)
                    deliver(output.data(), size_t(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                ::close(m_out); // end of its output: the program has ended
                m_out = -1;
            }
        }

        // A program that does not finish in time is ended.
        if (finishBy != clock::time_point{} && clock::now() >= finishBy && m_pid > 0) {
            if (!killed) {
                ::kill(m_pid, m_abandoned ? SIGKILL : SIGTERM);
                killed = true;
                killedAt = clock::now();
                closeInput();
            } else if (!hardKilled && clock::now() - killedAt > std::chrono::seconds(2)) {
                ::kill(m_pid, SIGKILL);
                hardKilled = true;
            } else if (hardKilled && clock::now() - killedAt > std::chrono::seconds(4)) {
                break; // its output is held open by another process
            }
        }
    }
    if (sink >= 0)
        ::close(sink);
    m_running = false;
    m_ring.close();
    closeInput();
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
    // The output has ended; give the program a moment to exit.
    for (int i = 0; m_pid > 0 && i < 200; ++i) {
        pid_t r = ::waitpid(m_pid, nullptr, WNOHANG);
        if (r == m_pid || (r < 0 && errno != EINTR))
            m_pid = -1;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    reap();
}

} // namespace ondaudio
