#include "audio/audioapi.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "audio/audiofront.h"

namespace ondaudio {

// A program that links the layer itself has it loaded.
void loadAudioLayer() {}

StreamFacts probeStreamFacts(const char *path)
{
    StreamFacts facts;
    AVFormatContext *context = nullptr;
    if (!path || avformat_open_input(&context, path, nullptr, nullptr) != 0)
        return facts;
    facts.opened = true;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        if (context->bit_rate > 0)
            facts.bitrate = int(context->bit_rate / 1000);
        if (context->duration > 0)
            facts.duration = int(context->duration / AV_TIME_BASE);
    }
    auto tag = [context](const char *key) {
        const AVDictionaryEntry *entry = av_dict_get(context->metadata, key, nullptr, 0);
        return entry && entry->value ? std::string(entry->value) : std::string();
    };
    facts.artist = tag("artist");
    facts.album = tag("album");
    facts.title = tag("title");
    facts.comment = tag("comment");
    avformat_close_input(&context);
    return facts;
}

} // namespace ondaudio

// The layer links with -Bsymbolic-functions: these are its own functions,
// not the front's functions of the same names.
extern "C" const OndAudioApi *ondaudio_api()
{
    static const OndAudioApi table = [] {
        OndAudioApi t{};
#define ONDAUDIO_FILL(ret, name, params, args) t.name = &::name;
        ONDAUDIO_BASS_FUNCTIONS(ONDAUDIO_FILL)
#undef ONDAUDIO_FILL
        t.probeStreamFacts = &ondaudio::probeStreamFacts;
        return t;
    }();
    return &table;
}
