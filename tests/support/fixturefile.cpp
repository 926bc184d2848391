#include "fixturefile.h"

#include <QFile>
#include <QTemporaryDir>

QString writeFixtureFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return QString();
    return path;
}

QString testsSourceDir()
{
    return qEnvironmentVariable("ONDAVIA_SOURCE_DIR") + QStringLiteral("/tests");
}

QString databaseTemplateDir()
{
    return qEnvironmentVariable("ONDAVIA_DATABASE_TEMPLATE_DIR");
}
