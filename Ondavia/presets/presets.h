#pragma once

#include "preset.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

#include <functional>

class FavoriteStations;
class QIODevice;
class QObject;
class QWidget;

using PresetPtr = QSharedPointer<Preset>;
using PresetMap = QMap<QString, PresetPtr>;

// A list of station records kept under keys (the station id, or the position
// as text for a record without id) and stored as an XML file: root
// "stations", one "Preset" element per record. Used as a keyed list (add,
// load with clearing) and as numbered slots (createEmpty, then load without
// clearing, storeAt, resetAt).
//
// Saving never loses the list: the new file is written completely before it
// replaces the old one, the backup is refreshed only from a file that was
// written whole, and a file that could not be read is never saved over
// (the records that were not read would be lost); it is reported and kept.
class Presets
{
public:
    Presets();
    virtual ~Presets();
    Presets(const Presets &) = delete;
    Presets &operator=(const Presets &) = delete;

    virtual void fillFromFavorites(const FavoriteStations &favorites);
    virtual void add(const Preset &preset);
    virtual void update(const Preset &preset);
    virtual bool save();
    virtual bool writeFile(const QString &path);
    virtual void load(bool clear);
    virtual bool readFile(const QString &path, bool clear);
    virtual void clear(bool deleteFile);
    virtual int storeAt(int position, const Preset &preset);
    virtual void resetAt(int position, bool save);
    virtual void createEmpty(int count);
    virtual void sortedForMenu(QList<Preset *> &out);
    virtual void sortedByPlayCount(QList<Preset *> &out);
    virtual void assignEntries(const PresetMap &entries);
    virtual void addEntries(const QList<PresetPtr> &list);
    virtual void presetsForToolbar(const QWidget *widget, QList<Preset *> &out);
    virtual void presetsForToolbarName(const QString &name, QList<Preset *> &out);
    virtual void sortedByPosition(QList<Preset *> &out);
    virtual bool contains(const Preset &preset);
    virtual bool containsId(const QString &stationId);
    virtual bool findByOwner(QObject *owner);
    virtual QString filePath();
    // Writes the whole document; false when the device failed.
    virtual bool writeXml(QIODevice *device);
    // Reads the document; false when it is malformed (a cut-off or empty
    // document is not: what was read before the end stays).
    virtual bool readXml(QIODevice *device, bool clear);

    // The entries in position order, for menus.
    void positionOrder(QList<Preset *> &out) const;

    void setName(const QString &name, bool backup)
    {
        m_name = name;
        m_backup = backup;
    }
    QString name() const { return m_name; }
    void setBackup(bool on) { m_backup = on; }
    bool backup() const { return m_backup; }
    void setFileName(const QString &path) { m_explicitPath = path; }
    void setSkipFavoriteIndex(bool on) { m_skipFavoriteIndex = on; }
    // The explicit path, or the name with the profile and ".xml".
    QString fileName() const;
    // The backup beside a list file: every ".xml" becomes "_bak.xml".
    static QString backupPath(const QString &path);

    int count() const { return m_entries.size(); }
    PresetMap &list() { return m_entries; }
    const PresetMap &list() const { return m_entries; }
    void insert(const PresetPtr &preset);
    void insertRaw(Preset *preset);

    PresetPtr find(const QString &stationId) const;
    PresetPtr findPreset(const Preset &preset) const;
    PresetPtr findByOwnerPtr(QObject *owner) const;
    PresetPtr atPosition(int position) const;
    int positionOf(const Preset &preset) const;
    int firstEmptyPosition() const;
    void shortcuts(QList<int> &out) const;

    // The last read error of the list's file ("" when none), and whether the
    // file is kept from saving because it could not be read.
    QString lastError() const { return m_lastError; }
    // Why the last save failed (empty after a save that worked).
    QString writeError() const { return m_writeError; }
    bool isWriteBlocked(const QString &path) const;

    // Every record read from a file with clearing is announced here, as the
    // list's own shared record (the station service keeps its index of
    // favourite stations from it), unless the list skips the index.
    using FavoriteIndexHook = std::function<void(const PresetPtr &)>;
    static void setFavoriteIndexHook(FavoriteIndexHook hook);

protected:
    // The profile part of list file names: "_" and the cleaned profile name,
    // or "" without a profile.
    static QString profileSuffix();
    QString keyOf(const Preset &preset) const;
    void collect(QList<Preset *> &out) const;

private:
    QString m_name;
    QString m_explicitPath;
    bool m_backup = true;
    bool m_skipFavoriteIndex = false;
    PresetMap m_entries;
    QString m_lastError;
    QString m_writeError;
    QString m_blockedPath;
};
