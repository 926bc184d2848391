// Reads arbitrary text as per-station options and as a stream's custom tag:
// never a crash, and the options written afterwards read back unchanged.
#include "presets/preset.h"
#include "presets/presetstream.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    Preset preset;
    preset.optionsFromText(text);
    const QString written = preset.optionsToText();
    Preset back;
    back.optionsFromText(written);
    if (back.optionsToText() != written)
        abort();

    PresetStream stream;
    stream.setCustomTag(text);
    const QString tag = stream.customTagText();
    PresetStream reread;
    reread.setCustomTag(tag);
    if (reread.customTagText() != tag)
        abort();
    return 0;
}
