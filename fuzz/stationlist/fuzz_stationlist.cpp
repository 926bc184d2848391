// Reads arbitrary bytes as a station list, with and without clearing (keyed
// list and preset slotList); what the list then writes must read back to the
// same document.
#include "messageboxes.h"
#include "presets/presets.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_stationlist";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.clear();

    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    Presets keyed;
    keyed.setSkipFavoriteIndex(true);
    keyed.readXml(&input, true);

    QBuffer slotInput(&bytes);
    slotInput.open(QIODevice::ReadOnly);
    Presets slotList;
    slotList.createEmpty(26);
    slotList.readXml(&slotInput, false);
    if (slotList.count() != 26)
        abort();

    QBuffer first;
    first.open(QIODevice::WriteOnly);
    keyed.writeXml(&first);
    QByteArray written = first.data();
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    Presets reread;
    reread.setSkipFavoriteIndex(true);
    if (!reread.readXml(&again, true))
        abort();
    QBuffer second;
    second.open(QIODevice::WriteOnly);
    reread.writeXml(&second);
    // Keys are station ids or, without one, position numbers: a station whose
    // id is a plain number may meet a position key, so only lists without such
    // ids must come back byte for byte.
    bool numericId = false;
    for (const PresetPtr &preset : keyed.list()) {
        bool isNumber = false;
        preset->stationId().toInt(&isNumber);
        numericId = numericId || isNumber;
    }
    if (!numericId && second.data() != written)
        abort();
    return 0;
}
