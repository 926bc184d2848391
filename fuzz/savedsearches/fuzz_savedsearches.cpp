// Saved searches are JSON text in the settings file, which can come back from
// an online backup: arbitrary bytes must never crash the reader, and what it
// reads must write and read back as the same searches.
#include "settings/searchhistory.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList flatten(const SavedSearchList &list)
{
    QStringList rows;
    for (const auto &entry : list)
        rows << entry->searchType() + QChar(0) + entry->text() + QChar(0) + entry->savedText();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_savedsearches";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    SavedSearchList first;
    readSearchHistory(text, first);

    SavedSearchList second;
    readSearchHistory(writeSearchHistory(first, 0), second);
    if (flatten(first) != flatten(second))
        std::abort();
    return 0;
}
