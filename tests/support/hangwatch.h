#pragma once
// HangWatch: a bound on a part of a test whose failure is a hang (a
// deadlock, a loop deaf to a stop). A hung thread cannot be given back to
// the test, so past the bound the process ends with the message and the
// suite fails; a part that ends in time costs nothing more.
//
//   {
//       TestSupport::HangWatch watch(30000, "stopping a recording at a title change");
//       for (...) { stream.StartRecording(...); stream.StopRecording(); }
//   }

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

class HangWatch
{
public:
    HangWatch(int boundMs, const char *what)
        : m_what(what)
    {
        m_thread = std::thread([this, boundMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_finished; }))
                return;
            std::fprintf(stderr, "FAIL! : %s did not end within %d ms (a hang)\n", m_what.c_str(), boundMs);
            std::fflush(stderr);
            std::_Exit(3);
        });
    }
    ~HangWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    HangWatch(const HangWatch &) = delete;
    HangWatch &operator=(const HangWatch &) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace TestSupport
