#include "webserviceconfig.h"

namespace BASS {

WebServiceConfig &WebServiceConfig::global()
{
    static WebServiceConfig config;
    return config;
}

QString WebServiceConfig::base(const QString &url)
{
    QString out = url.trimmed();
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

} // namespace BASS
