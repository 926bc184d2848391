#pragma once

#include <QByteArray>
#include <QString>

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
