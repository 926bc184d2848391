#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// Writes a fixture file into a temporary folder and returns its path (empty
// when it cannot be written).
QString writeFixtureFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data);
