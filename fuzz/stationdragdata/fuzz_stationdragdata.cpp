// Dropped station data comes from any program: whatever the bytes, the
// reader must not crash, must give only non-empty ids within the limits, and
// what it read must read back the same once written again.
#include "../fuzzstart.h"
#include "presets/stationdragdata.h"

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const StationDragData::Ids read = StationDragData::decode(bytes);
    check(read.ids.size() <= StationDragData::MaxStations);
    for (const QString &id : read.ids)
        check(!id.isEmpty() && id.size() <= StationDragData::MaxIdLength);
    check(!read.fromButton || read.ids.size() == 1);
    if (!read.fromButton && !read.ids.isEmpty())
        check(StationDragData::decode(StationDragData::encode(read.ids)).ids == read.ids);
    return 0;
}
