#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTemporaryDir;

// Writes a fixture file into a temporary folder and returns its path (empty
// when it cannot be written).
QString writeFixtureFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data);

// The folder of the test sources and the folder of the built database
// templates, as the test runner names them (ONDAVIA_SOURCE_DIR and
// ONDAVIA_DATABASE_TEMPLATE_DIR). They come at run time rather than as
// compiled-in paths, so a build in another folder compiles the same objects.
QString testsSourceDir();
QString databaseTemplateDir();

// Makes a folder read-only for its lifetime, so its files cannot be moved or
// deleted. Root ignores folder rights, so there the folder's files are made
// immutable as well. Everything is restored when it goes.
class ScopedRemovalLock
{
public:
    explicit ScopedRemovalLock(const QString &folder);
    ~ScopedRemovalLock();
    ScopedRemovalLock(const ScopedRemovalLock &) = delete;
    ScopedRemovalLock &operator=(const ScopedRemovalLock &) = delete;
    // False where the files can still be removed: root without the right to
    // mark files immutable (a container without that capability, a file
    // system without the flag).
    bool isEffective() const { return m_effective; }

private:
    QString m_folder;
    QStringList m_immutable;
    bool m_effective = true;
};
