#pragma once

#include <QString>

namespace QT_EXT {

// Keeps the Qt libraries from creating registry keys of their own. This
// desktop has no registry and Qt keeps its settings in files, so there is
// nothing to guard: the functions exist so the program entries stay the same
// everywhere, and do nothing.
//
// installRegistryGuard returns the address of the redirected function: none.
void *installRegistryGuard();
// True when a redirection was taken back: never, as none is made.
bool removeRegistryGuard();

// The general redirection of an exported function of a loaded module; not
// possible here, so no function is found and nothing is written.
void *patchExport(const QString &moduleName, const char *functionName, void *replacement,
                  unsigned char saved[6]);
bool unpatchExport(const QString &moduleName, const char *functionName,
                   const unsigned char saved[6]);

} // namespace QT_EXT
