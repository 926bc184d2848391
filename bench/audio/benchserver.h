// The tests' loopback ICY server in a child process of the benchmark, so that
// its serving does not count as the benchmark's own CPU time.
#pragma once

#include "fakeicyserver.h"

#include <functional>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace BenchServer {

// Forks a server child that gets its routes from addRoutes and serves them
// until the parent goes (its pipe closes). Returns the port, 0 on failure.
inline quint16 startIcyChild(const std::function<void(TestSupport::FakeIcyServer &)> &addRoutes, pid_t *child)
{
    int toParent[2], fromParent[2];
    if (pipe(toParent) != 0 || pipe(fromParent) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(toParent[0]);
        close(fromParent[1]);
        TestSupport::FakeIcyServer server;
        if (!server.listen())
            _exit(1);
        addRoutes(server);
        const quint16 port = server.port();
        if (write(toParent[1], &port, sizeof(port)) != sizeof(port))
            _exit(1);
        char c;
        while (read(fromParent[0], &c, 1) > 0) {
        }
        _exit(0); // the parent has gone: no clean-up of the serving threads needed
    }
    close(toParent[1]);
    close(fromParent[0]);
    fcntl(fromParent[1], F_SETFD, FD_CLOEXEC); // programs the benchmark starts must not keep it open
    *child = pid;
    quint16 port = 0;
    if (read(toParent[0], &port, sizeof(port)) != sizeof(port))
        return 0;
    return port;
}

} // namespace BenchServer
