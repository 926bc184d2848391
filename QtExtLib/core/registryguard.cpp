/*
 * Fixed answers for a desktop without redirection: the installing functions return null and the
 * removing ones false, whatever they are given, and the saved bytes are neither read nor written.
 */
#include "registryguard.h"

namespace QT_EXT {

void *installRegistryGuard()
{
    return nullptr;
}

bool removeRegistryGuard()
{
    return false;
}

void *patchExport(const QString &moduleName, const char *functionName, void *replacement,
                  unsigned char saved[6])
{
    Q_UNUSED(moduleName);
    Q_UNUSED(functionName);
    Q_UNUSED(replacement);
    Q_UNUSED(saved);
    return nullptr;
}

bool unpatchExport(const QString &moduleName, const char *functionName,
                   const unsigned char saved[6])
{
    Q_UNUSED(moduleName);
    Q_UNUSED(functionName);
    Q_UNUSED(saved);
    return false;
}

} // namespace QT_EXT
