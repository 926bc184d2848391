#pragma once

// How many of the process's loaded files have a name containing the given
// text ("/libavcodec.so"): whether a library is loaded yet.

#include <link.h>

#include <cstring>

namespace TestSupport {

inline int loadedLibraryCount(const char *name)
{
    struct Search
    {
        const char *name;
        int found;
    } search{name, 0};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name))
                ++s->found;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace TestSupport
