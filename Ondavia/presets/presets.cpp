/*
 * Holds station records as shared pointers in a map and moves them to and from XML files. Saving
 * goes from save through writeFile, which has writeXml build the document in memory before it
 * reaches the disk; loading goes from load through readFile to readXml. Both paths share
 * m_blockedPath: readFile sets it when a file cannot be opened or parsed, and writeFile refuses
 * that path until the block is lifted. For numbered slots, createEmpty has to run before a load
 * without clearing, because readXml then fills only entries that exist. The list views hand out
 * raw pointers to records the map still owns.
 */
#include "presets.h"
#include "logcategories.h"

#include "favoritestations.h"
#include "messageboxes.h"
#include "settings/userinfo.h"
#include "settings/appsettings.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {
Presets::FavoriteIndexHook &favoriteIndexHook()
{
    // One hook serves every list. As a function-local static it is built on first use, so setting
    // it does not depend on the order in which static objects are constructed.
    static Presets::FavoriteIndexHook hook;
    return hook;
}

bool byPosition(const Preset *a, const Preset *b)
{
    // Entries with equal positions come out in no fixed order, since std::sort is not stable.
    return a->position() < b->position();
}

// Writes the bytes to the path through a temporary file that replaces the
// old one only once it is complete.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    // A short count or -1 from write both count as failure. The old file is replaced only by
    // commit, so skipping that call leaves it as it was.
    if (written && file.write(bytes) != bytes.size()) {
        written = false;
        file.cancelWriting();
    }
    if (written)
        written = file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}
} // namespace

Presets::Presets()
    : m_name(QStringLiteral("presets"))
{
}

Presets::~Presets() = default;

void Presets::setFavoriteIndexHook(FavoriteIndexHook hook)
{
    favoriteIndexHook() = std::move(hook);
}

// ---- file names ---------------------------------------------------------------------

QString Presets::profileSuffix()
{
    UserInfo user;
    AppSettings::instance().GetUserInfo(user);
    QString profile = user.userName;
    if (profile.isEmpty())
        return QString();
    validFileName(profile);
    return QLatin1Char('_') + profile;
}

QString Presets::fileName() const
{
    if (!m_explicitPath.isEmpty())
        return m_explicitPath;
    // With the default name and a profile cleaned to "work" this gives "presets_work.xml"; without
    // a profile it gives "presets.xml".
    return m_name + profileSuffix() + QStringLiteral(".xml");
}

QString Presets::filePath()
{
    if (!m_explicitPath.isEmpty())
        return fileName();
    return AppSettings::instance().GetDataFilePath(fileName());
}

QString Presets::backupPath(const QString &path)
{
    // "presets.xml" becomes "presets_bak.xml". A path without ".xml" comes back unchanged, which
    // writeFile checks for before it writes a backup.
    QString backup = path;
    return backup.replace(QStringLiteral(".xml"), QStringLiteral("_bak.xml"));
}

bool Presets::isWriteBlocked(const QString &path) const
{
    // readFile stores the blocked path in absolute form, so the argument is made absolute too;
    // otherwise a relative spelling of the same file would slip past the block.
    return !m_blockedPath.isEmpty() && QFileInfo(path).absoluteFilePath() == m_blockedPath;
}

// ---- keyed entries ----------------------------------------------------------------

QString Presets::keyOf(const Preset &preset) const
{
    return preset.stationId().isEmpty() ? preset.positionText() : preset.stationId();
}

// Replaces an entry that has the same key. The key is worked out once, here, so the id and
// position must be set before the call; changing them later does not move the entry.
void Presets::insert(const PresetPtr &preset)
{
    if (preset)
        m_entries.insert(keyOf(*preset), preset);
}

// Takes ownership: the shared pointer made here deletes the record, so the caller must neither
// delete it nor wrap it in a second shared pointer.
void Presets::insertRaw(Preset *preset)
{
    if (preset)
        insert(PresetPtr(preset));
}

// Goes by the id each record has now, then falls back to the key, so "4" can also find a record
// without id that was filed under position 4.
PresetPtr Presets::find(const QString &stationId) const
{
    for (const PresetPtr &preset : m_entries) {
        if (preset && preset->stationId() == stationId)
            return preset;
    }
    return m_entries.value(stationId);
}

PresetPtr Presets::findPreset(const Preset &preset) const
{
    if (const PresetPtr found = m_entries.value(preset.stationId()))
        return found;
    return m_entries.value(preset.positionText());
}

PresetPtr Presets::findByOwnerPtr(QObject *owner) const
{
    // Without this test a null owner would match the first record that has no owner.
    if (!owner)
        return PresetPtr();
    for (const PresetPtr &preset : m_entries) {
        if (preset && preset->owner() == owner)
            return preset;
    }
    return PresetPtr();
}

// The key is tried first: slots made by createEmpty keep their keys "0", "1" and so on, even after
// storeAt gives them a station id. The scan is for entries filed under an id.
PresetPtr Presets::atPosition(int position) const
{
    if (const PresetPtr found = m_entries.value(QString::number(position)))
        return found;
    for (const PresetPtr &preset : m_entries) {
        if (preset && preset->position() == position)
            return preset;
    }
    return PresetPtr();
}

int Presets::positionOf(const Preset &preset) const
{
    const PresetPtr found = findPreset(preset);
    return found ? found->position() : -1;
}

// Tries positions from 0 to the entry count minus one, so the lowest empty slot wins: with 0 and 1
// filled and 2 and 3 empty the result is 2.
int Presets::firstEmptyPosition() const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const PresetPtr preset = atPosition(i);
        if (preset && preset->isEmpty(true))
            return i;
    }
    return -1;
}

void Presets::shortcuts(QList<int> &out) const
{
    for (const PresetPtr &preset : m_entries) {
        if (preset && preset->shortcut() != 0)
            out << preset->shortcut();
    }
}

bool Presets::contains(const Preset &preset)
{
    return !findPreset(preset).isNull();
}

bool Presets::containsId(const QString &stationId)
{
    return !find(stationId).isNull();
}

bool Presets::findByOwner(QObject *owner)
{
    return !findByOwnerPtr(owner).isNull();
}

// ---- changes ----------------------------------------------------------------------

void Presets::fillFromFavorites(const FavoriteStations &favorites)
{
    m_entries.clear();
    QList<Preset *> list;
    favorites.toList(list, false);
    // With 40 favourites only the first 26 are copied. Favourites that share an id end up as one
    // entry, the later one, because insert replaces by key.
    const int n = std::min<int>(list.size(), 26);
    for (int i = 0; i < n; ++i) {
        if (list.at(i))
            insert(PresetPtr(new Preset(*list.at(i))));
    }
}

void Presets::add(const Preset &preset)
{
    // An empty list may simply not have been loaded yet. Saving it with just the new record would
    // overwrite the stored ones, so the file is read first; if that fails, the block makes the
    // save below refuse.
    if (m_entries.isEmpty())
        load(true);
    if (const PresetPtr found = findPreset(preset))
        found->setLastPlayed(preset.lastPlayed());
    else
        insert(PresetPtr(new Preset(preset)));
    save();
}

void Presets::update(const Preset &preset)
{
    const PresetPtr found = findPreset(preset);
    if (!found)
        return;
    // The caller may pass the list's own record, already changed in place; then there is nothing
    // to copy and only the save remains.
    if (found.data() != &preset)
        *found = preset;
    save();
}

int Presets::storeAt(int position, const Preset &preset)
{
    if (position < 0)
        position = firstEmptyPosition();
    // Only existing slots can be written: with 10 entries, 0 to 9 pass and 10 gives -1. A -1 from
    // firstEmptyPosition, when no slot is free, ends here too.
    if (position < 0 || position >= m_entries.size())
        return -1;
    const PresetPtr slot = atPosition(position);
    if (!slot)
        return -1;
    const Preset previous = *slot;
    if (slot.data() != &preset)
        *slot = preset;
    // The slot stays where it is, whatever position the given record had.
    slot->setPosition(position);
    if (!save()) {
        // The list stays as the file on disk has it.
        *slot = previous;
        return -1;
    }
    return position;
}

// The emptied record stays in the map under its key, so the number of slots and their numbering do
// not change.
void Presets::resetAt(int position, bool saveNow)
{
    const PresetPtr slot = atPosition(position);
    if (!slot)
        return;
    slot->clear();
    if (saveNow)
        save();
}

void Presets::createEmpty(int count)
{
    m_entries.clear();
    for (int i = 0; i < count; ++i) {
        PresetPtr preset(new Preset);
        // Must come before insert, which files a record without id under its position: a count of
        // 3 gives the keys "0", "1" and "2".
        preset->setPosition(i);
        insert(preset);
    }
}

void Presets::clear(bool deleteFile)
{
    m_entries.clear();
    if (deleteFile) {
        const QString path = filePath();
        QFile::remove(path);
        // The block protected the contents of the file being deleted, so it is dropped and a new
        // list can be saved under the same path.
        if (isWriteBlocked(path))
            m_blockedPath.clear();
    }
}

void Presets::assignEntries(const PresetMap &entries)
{
    m_entries = entries;
}

void Presets::addEntries(const QList<PresetPtr> &list)
{
    for (const PresetPtr &preset : list)
        insert(preset);
}

// ---- views ------------------------------------------------------------------------

void Presets::collect(QList<Preset *> &out) const
{
    // The pointers put into the list stay owned by m_entries: callers must not delete them, nor
    // use them after the entry has been removed.
    out.clear();
    out.reserve(m_entries.size());
    for (const PresetPtr &preset : m_entries) {
        if (preset)
            out << preset.data();
    }
}

void Presets::sortedForMenu(QList<Preset *> &out)
{
    collect(out);
    std::sort(out.begin(), out.end(), [](const Preset *a, const Preset *b) {
        return QString::localeAwareCompare(a->stationName(), b->stationName()) < 0;
    });
}

void Presets::sortedByPlayCount(QList<Preset *> &out)
{
    collect(out);
    std::sort(out.begin(), out.end(), [](const Preset *a, const Preset *b) {
        // Most played first, ties by name: "b" with 5 plays, "A" with 5 and "c" with 2 come out as
        // A, b, c.
        if (a->played() != b->played())
            return a->played() > b->played();
        return a->stationName().compare(b->stationName(), Qt::CaseInsensitive) < 0;
    });
}

// The map itself is ordered by key text, where "10" comes before "2", so position order needs this
// sort.
void Presets::positionOrder(QList<Preset *> &out) const
{
    collect(out);
    std::sort(out.begin(), out.end(), byPosition);
}

void Presets::sortedByPosition(QList<Preset *> &out)
{
    positionOrder(out);
}

void Presets::presetsForToolbarName(const QString &name, QList<Preset *> &out)
{
    collect(out);
    // An empty name keeps exactly the records that have no toolbar.
    out.erase(std::remove_if(out.begin(), out.end(), [&](const Preset *p) { return p->toolbar() != name; }),
              out.end());
    std::sort(out.begin(), out.end(), byPosition);
}

void Presets::presetsForToolbar(const QWidget *widget, QList<Preset *> &out)
{
    out.clear();
    if (!widget)
        return;
    // A station names its toolbar by object name; older records by title.
    const QString title = widget->windowTitle();
    const QString name = widget->objectName();
    collect(out);
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const Preset *p) {
                                 // Records without a toolbar are dropped first; otherwise a widget
                                 // with an empty object name or title would pick them all up.
                                 return p->toolbar().isEmpty()
                                     || (p->toolbar() != name && p->toolbar() != title);
                             }),
              out.end());
    std::sort(out.begin(), out.end(), byPosition);
}

// ---- files ------------------------------------------------------------------------

bool Presets::save()
{
    return writeFile(filePath());
}

bool Presets::writeFile(const QString &path)
{
    m_writeError.clear();
    if (isWriteBlocked(path)) {
        qCWarning(lcStations) << "Presets: not saving over" << path << "which could not be read:" << m_lastError;
        m_writeError = m_lastError;
        return false;
    }
    // The document is completed in memory, so an error while building it never touches the file,
    // and the backup gets the very same bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeXml(&buffer)) {
        m_writeError = buffer.errorString();
        return false;
    }
    const QByteArray bytes = buffer.data();
    if (!writeWhole(path, bytes, &m_writeError)) {
        qCWarning(lcStations) << "Presets: could not write" << path << m_writeError;
        return false;
    }
    if (m_backup) {
        const QString backup = backupPath(path);
        // A failed backup is only logged: the list itself is already stored, so the save still
        // counts as successful.
        if (backup != path && !writeWhole(backup, bytes))
            qCWarning(lcStations) << "Presets: could not refresh the backup" << backup;
    }
    return true;
}

bool Presets::writeXml(QIODevice *device)
{
    QXmlStreamWriter writer(device);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("stations"));
    QList<Preset *> ordered;
    positionOrder(ordered);
    for (int i = 0; i < ordered.size(); ++i) {
        Preset *preset = ordered.at(i);
        // A skipped empty entry still uses up its index, so of three entries with the middle one
        // empty, the others are written with positions 0 and 2.
        if (!preset || preset->isEmpty(true))
            continue;
        preset->setPosition(i);
        preset->writeXml(writer);
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError();
}

void Presets::load(bool clear)
{
    // The result is dropped here; callers learn of a failure from lastError.
    readFile(filePath(), clear);
}

bool Presets::readFile(const QString &path, bool clear)
{
    if (clear)
        m_entries.clear();
    m_lastError.clear();
    QFile file(path);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A missing file counts as a successful read of nothing, and as it holds no records to
    // protect, a block on its path is lifted.
    if (!file.exists()) {
        if (absolute == m_blockedPath)
            m_blockedPath.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_lastError = file.errorString();
        m_blockedPath = absolute;
        return false;
    }
    const bool ok = readXml(&file, clear);
    if (ok) {
        if (absolute == m_blockedPath)
            m_blockedPath.clear();
    } else {
        m_blockedPath = absolute;
    }
    return ok;
}

bool Presets::readXml(QIODevice *device, bool clear)
{
    QXmlStreamReader reader(device);
    int i = 0;
    // Only a clearing read announces records; filling existing slots does not.
    const bool announce = clear && !m_skipFavoriteIndex && favoriteIndexHook();
    PresetPtr reading;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef name = reader.name();
            if (name == QLatin1String("Preset") && clear) {
                reading = PresetPtr(new Preset);
                reading->readXml(reader);
                // The id has been read and the position is set before insert, because either of
                // them may become the key.
                reading->setPosition(i);
                insert(reading);
            } else if (name == QLatin1String("Preset") || name == QLatin1String("Stream")) {
                // When clearing, only "Stream" elements get here and go to the record just
                // created. Otherwise the record is the existing slot with the running number i.
                if (name == QLatin1String("Preset") || !clear)
                    reading = atPosition(i);
                if (reading)
                    reading->readXml(reader);
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("Preset")) {
            // Announced at the end tag, when the record's streams have been read as well.
            if (announce && reading)
                favoriteIndexHook()(reading);
            reading.clear();
            ++i;
            // Records beyond the existing slots are ignored: with 3 slots, reading stops after the
            // third "Preset".
            if (!clear && i >= m_entries.size())
                break;
        }
    }
    // Records read before the error stay in the list; readFile turns the false result into the
    // write block.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        m_lastError = QStringLiteral("%1 (line %2, column %3)")
                          .arg(reader.errorString())
                          .arg(reader.lineNumber())
                          .arg(reader.columnNumber());
        QT_EXT::msgError(m_lastError);
        return false;
    }
    return true;
}
