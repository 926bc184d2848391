// The ICY framing of a stream body comes straight from a server: any bytes
// with any metadata interval must never crash the framer, every byte must be
// accounted for as audio, length byte or metadata, and the result must not
// depend on how the body is cut into network reads.
#include "../fuzzstart.h"
#include "audio/icyparser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Events
{
    std::string audio;
    std::vector<std::string> metas;
    std::vector<size_t> metaAt; // audio bytes before each block
};

Events run(int metaint, const uint8_t *data, size_t size, size_t step)
{
    Events ev;
    ondaudio::IcyFramer framer(
        metaint, [&](const uint8_t *d, size_t n) {
            check(n > 0);
            ev.audio.append(reinterpret_cast<const char *>(d), n);
        },
        [&](const std::string &block) {
            check(!block.empty() && block.size() <= 255 * 16 && block.back() != '\0');
            ev.metas.push_back(block);
            ev.metaAt.push_back(ev.audio.size());
        });
    for (size_t at = 0; at < size; at += step)
        framer.feed(data + at, std::min(step, size - at));
    check(framer.audioBytes() == ev.audio.size());
    check(framer.metaBlocks() == ev.metas.size());
    return ev;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    int metaint = (int(data[0]) << 8 | data[1]) % 600; // 0: no metadata
    size_t step = size_t(data[2] % 37) + 1;
    data += 3;
    size -= 3;
    Events whole = run(metaint, data, size, size ? size : 1);
    Events pieces = run(metaint, data, size, step);
    check(whole.audio == pieces.audio && whole.metas == pieces.metas && whole.metaAt == pieces.metaAt);
    if (metaint == 0) {
        check(whole.audio.size() == size && whole.metas.empty());
    } else {
        // The audio is the body without its framing: at most metaint bytes
        // between blocks, and blocks only at metaint boundaries.
        for (size_t at : whole.metaAt)
            check(at % size_t(metaint) == 0);
        check(whole.audio.size() <= size);
        // Every full run but the last is followed by at least a length byte.
        const size_t runs = whole.audio.empty() ? 0 : (whole.audio.size() - 1) / size_t(metaint);
        check(size - whole.audio.size() >= runs);
    }
    return 0;
}
