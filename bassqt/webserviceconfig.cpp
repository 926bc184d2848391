/*
 * Creates the shared configuration on first use and leaves address trimming to a helper.
 */
#include "webserviceconfig.h"

#include "stringhelpers.h"

namespace BASS {

WebServiceConfig &WebServiceConfig::global()
{
    static WebServiceConfig config;
    return config;
}

QString WebServiceConfig::base(const QString &url)
{
    return QT_EXT::serviceBase(url);
}

} // namespace BASS
