#pragma once

// The program's "Languages" folder as a test wants it: exactly the language
// files given (name -> "English|translation" lines), nothing else. Header-only.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

namespace TestSupport {

inline bool installLanguages(const QString &programFolder, const QMap<QString, QString> &files)
{
    QDir folder(programFolder + QStringLiteral("/Languages"));
    if (folder.exists() && !folder.removeRecursively())
        return false;
    if (!QDir().mkpath(folder.path()))
        return false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(folder.filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(it.value().toUtf8());
    }
    return true;
}

// The program's own HTML pages beside the program, as the build puts them.
inline bool installHtmlPages(const QString &programFolder)
{
    const QString source = qEnvironmentVariable("ONDAVIA_SOURCE_DIR") + QStringLiteral("/Ondavia/html");
    QDir target(programFolder + QStringLiteral("/html"));
    if (!QDir().mkpath(target.path()))
        return false;
    const QStringList pages = QDir(source).entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const QString &page : pages) {
        QFile::remove(target.filePath(page));
        if (!QFile::copy(QDir(source).filePath(page), target.filePath(page)))
            return false;
    }
    return !pages.isEmpty();
}

} // namespace TestSupport
