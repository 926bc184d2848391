/*
 * Chooses the power backend: a factory that has been set takes precedence, otherwise logind is
 * used with the given bus address.
 */
#include "powerbackend.h"

#include "logindpowerbackend.h"

namespace PlatformDesktop {

namespace {

// Setter and creator share this one static; storing an empty function brings the logind default
// back.
std::function<std::unique_ptr<PowerBackend>(const QString &)> &factory()
{
    static std::function<std::unique_ptr<PowerBackend>(const QString &)> f;
    return f;
}

} // namespace

PowerBackend::~PowerBackend() = default;

void PowerBackend::setFactory(std::function<std::unique_ptr<PowerBackend>(const QString &)> f)
{
    factory() = std::move(f);
}

std::unique_ptr<PowerBackend> PowerBackend::createDefault(const QString &busAddress)
{
    if (factory())
        return factory()(busAddress);
    return std::make_unique<LogindPowerBackend>(busAddress);
}

} // namespace PlatformDesktop
