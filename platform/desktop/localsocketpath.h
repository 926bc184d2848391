#pragma once

#include <QString>

namespace PlatformDesktop {

// Where the local-socket endpoints of one user live.
//
// Endpoint names such as "Ondavia" are short and shared by every user of the
// machine, so they are never used as they stand: each name becomes a socket
// file inside a folder that only the current user can enter
// ($XDG_RUNTIME_DIR when it is usable, else a private folder under the
// temporary folder). Another user can then neither take a name nor read
// what is sent to it.
class LocalSocketPath
{
public:
    // The folder for this user's sockets, created when missing; empty when no
    // private folder can be had (then nothing should listen or send).
    static QString userSocketDir();

    // The full socket path for an endpoint name; an absolute path is kept as
    // it stands. Empty when there is no private folder.
    static QString forName(const QString &name);

    // True when nothing answers on the socket path: the file is left over
    // from a program that ended without removing it.
    static bool isStale(const QString &path);
};

} // namespace PlatformDesktop
