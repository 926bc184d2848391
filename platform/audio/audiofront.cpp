// The audio layer as the programs link it: every function of bass.h (and
// the file probe the program uses) calls the layer through its table, and
// the layer, with FFmpeg and its libraries, is loaded at the first call or
// when loadAudioLayer() asks, not by the dynamic loader before main(). The
// program asks while it waits to start its sound system. The configuration
// values and the error codes live here (api_config.cpp, layerconfig.cpp,
// errorstate.cpp), shared with the layer: options set before it is loaded
// hold for it.
#include "audio/audioapi.h"
#include "audio/audiofront.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>

namespace {

// The layer's file, beside this library (in the build folder and where the
// program is installed alike).
std::string layerPath()
{
    Dl_info info{};
    // A function of this file alone: a program that also links the layer
    // has a loadAudioLayer() of the layer's own.
    if (dladdr(reinterpret_cast<void *>(&layerPath), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const std::string::size_type slash = path.rfind('/');
        if (slash != std::string::npos)
            return path.substr(0, slash + 1) + "libplatform_audio.so";
    }
    return "libplatform_audio.so";
}

const OndAudioApi *loadTable()
{
    const std::string path = layerPath();
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        handle = dlopen("libplatform_audio.so", RTLD_NOW | RTLD_LOCAL);
    const char *error = handle ? nullptr : dlerror();
    using TableFunction = const OndAudioApi *(*)();
    auto table = handle ? reinterpret_cast<TableFunction>(dlsym(handle, "ondaudio_api")) : nullptr;
    if (!table) {
        // Without its audio layer the program cannot run at all: the same
        // end as a library missing at its start.
        std::fprintf(stderr, "The audio layer %s could not be loaded: %s\n", path.c_str(),
                     error ? error : "it has no function table");
        std::abort();
    }
    return table();
}

const OndAudioApi &api()
{
    static const OndAudioApi *table = loadTable();
    return *table;
}

} // namespace

namespace ondaudio {

void loadAudioLayer()
{
    api();
}

StreamFacts probeStreamFacts(const char *path)
{
    return api().probeStreamFacts(path);
}

} // namespace ondaudio

#define ONDAUDIO_FORWARD(ret, name, params, args) \
    ret name params { return api().name args; }
ONDAUDIO_BASS_FUNCTIONS(ONDAUDIO_FORWARD)
#undef ONDAUDIO_FORWARD
