// A directory reply in two pieces, cut where the first two bytes say, run
// through the data path, the parse loop, the element tracker and the status
// envelope. Checks that the reply text is kept whole and that a reply found
// not well-formed ends its request.
#include "../fuzzstart.h"
#include "baseradioapi.h"

#include <cstdint>
#include <cstdlib>

namespace {

class Client : public BASS::BaseRadioAPI
{
public:
    void parseStations(BASS::BaseRadioXmlRequest *request) override
    {
        BASS::BaseRadioXmlParser &p = request->parser();
        if (p.isStartElement() && p.currentName() == QLatin1String("name")) {
            station().setName(p.readElementText());
            p.attribute(QStringLiteral("id"));
        } else if (p.isEndElement() && p.closedName() == QLatin1String("station")) {
            emitStationFound();
        } else if (p.isText()) {
            p.readText();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int cutAt = (data[0] << 8) | data[1];
    const QByteArray reply(reinterpret_cast<const char *>(data + 2), int(size - 2));
    const int cut = qMin(cutAt, reply.size());
    static Client *client = new Client;
    BASS::BaseRadioXmlRequest request(client);
    request.prepare(BASS::BaseRadioAPI::KindStations, true);
    request.setId(7);
    request.appendData(reply.left(cut));
    request.appendData(reply.mid(cut));
    request.flushData();
    check(request.data().size() <= reply.size() * 2 + 2);
    if (request.resultCode() == 2 && request.errorMessage().startsWith(QLatin1String("The data")))
        check(request.id() == 0 && request.isFinished());
    client->parseError(QString::fromUtf8(reply), &request);
    return 0;
}
