// A tag.search reply of any bytes read by the tag completer. Checks: the
// completions are appended after what the list held, and the reading does
// not depend on it.
#include "../fuzzstart.h"
#include "tracks/tagsuggester.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzStart::startCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    static tagSuggester *suggester = new tagSuggester;
    QStringList fresh;
    suggester->parseSuggestions(fresh, reply);
    check(fresh.size() <= reply.size());
    QStringList kept{QStringLiteral("jazz")};
    suggester->parseSuggestions(kept, reply);
    check(kept.size() == fresh.size() + 1 && kept.mid(1) == fresh);
    return 0;
}
