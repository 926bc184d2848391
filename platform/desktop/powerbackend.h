#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace PlatformDesktop {

// The machine's power services: sleep, hibernation and a shutdown that
// warns the logged-in users first. Every call answers at once with success
// or failure; a refusal (the user may not, the system would have to ask)
// comes back as false with its reason in `error`.
class PowerBackend
{
public:
    virtual ~PowerBackend();

    virtual QString kind() const = 0;

    virtual bool suspend(QString *error) = 0;
    virtual bool hibernate(QString *error) = 0;
    // Switches the machine off (or restarts it) `delaySeconds` from now and
    // tells the users `message` meanwhile; 0 seconds acts at once.
    virtual bool shutdown(const QString &message, int delaySeconds, bool reboot, QString *error) = 0;
    // Calls off a shutdown that is still counting down.
    virtual bool cancelShutdown(QString *error) = 0;

    // The backend for this machine: logind on the bus at `busAddress`, the
    // system bus when it is empty. A factory set for tests wins.
    static std::unique_ptr<PowerBackend> createDefault(const QString &busAddress);
    static void setFactory(std::function<std::unique_ptr<PowerBackend>(const QString &)> factory);
};

} // namespace PlatformDesktop
