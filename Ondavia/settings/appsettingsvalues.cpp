// The plain keys of appsettingskeys.h and the core keys beside them.
#include "settings/appsettings.h"
#include "logcategories.h"

#include "environment.h"

#include <QDateTime>
#include <QDebug>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>

// Each entry of the key list becomes a getter, a setter and a toggle. The entry's own name is
// turned into the stored key, so renaming an entry cuts it off from values saved before. The same
// default goes to the getter and to the toggle, so both start from one value when the key is
// unset.
#define ONDAVIA_DEFINE_BOOL_KEY(Key, Default)                                                      \
    bool AppSettings::Get##Key() const                                                             \
    {                                                                                              \
        return readValue(QStringLiteral(#Key), bool(Default)).toBool();                            \
    }                                                                                              \
    void AppSettings::Set##Key(bool value) { writeValue(QStringLiteral(#Key), value); }            \
    bool AppSettings::Toggle##Key() { return toggleValue(QStringLiteral(#Key), bool(Default)); }
ONDAVIA_SETTINGS_BOOL_KEYS(ONDAVIA_DEFINE_BOOL_KEY)
#undef ONDAVIA_DEFINE_BOOL_KEY

#define ONDAVIA_DEFINE_VALUE_KEY(Key, Type, Default)                                               \
    Type AppSettings::Get##Key() const                                                             \
    {                                                                                              \
        return readValue(QStringLiteral(#Key), QVariant::fromValue(Type(Default))).value<Type>();  \
    }                                                                                              \
    void AppSettings::Set##Key(const Type &value)                                                  \
    {                                                                                              \
        writeValue(QStringLiteral(#Key), QVariant::fromValue(value));                              \
    }
ONDAVIA_SETTINGS_VALUE_KEYS(ONDAVIA_DEFINE_VALUE_KEY)
#undef ONDAVIA_DEFINE_VALUE_KEY

// ---- keyboard shortcuts, equaliser presets, language entries ------------------------

QString AppSettings::DefaultKeyboardShortcut(int n)
{
    // Slot 0 holds shortcut 1, so the order of this table fixes which action number gets which
    // keys.
    static const char *const defaults[] = {"F2", "F3", "F7", "F8", "F9",
                                           "Escape", "Ctrl+P", "Ctrl+R", "Ctrl+H", "Ctrl+0"};
    // Shortcut numbers count from 1: n = 1 gives "F2" and n = 10 gives "Ctrl+0". The bound must
    // follow the length of the table.
    if (n >= 1 && n <= 10)
        return QString::fromLatin1(defaults[n - 1]);
    return QString();
}

QString AppSettings::GetKeyboardShortcut(int n) const
{
    const QString stored = readValue(QStringLiteral("%1_%2").arg(QStringLiteral("KeyboardShortcut")).arg(n)).toString();
    // An empty stored text counts as unset, so saving an empty shortcut brings the default back.
    // With nothing stored under "KeyboardShortcut_3" the answer is "F7".
    if (!stored.isEmpty())
        return stored;
    return DefaultKeyboardShortcut(n);
}

void AppSettings::SetKeyboardShortcut(int n, const QString &shortcut)
{
    // The number is not checked here: one outside 1 to 10 is stored and read back, but has no
    // default behind it.
    writeValue(QStringLiteral("%1_%2").arg(QStringLiteral("KeyboardShortcut")).arg(n), shortcut);
}

QString AppSettings::GetEQPresetValues(const QString &presetName) const
{
    if (presetName.isEmpty())
        return QString();
    // Both parts go in through one arg() call, so a preset name that itself holds "%1" is not
    // substituted a second time.
    const QVariant stored = readValue(QStringLiteral("%1_%2").arg(QStringLiteral("EQPreset"), presetName));
    // A values text edited by hand without quotes reads back as a list.
    if (stored.type() == QVariant::StringList)
        return stored.toStringList().join(QLatin1Char(','));
    return stored.toString();
}

void AppSettings::SetEQPresetValues(const QString &presetName, const QString &values)
{
    // Without a name the key would be the bare prefix "EQPreset_"; the getter refuses the empty
    // name in the same way.
    if (presetName.isEmpty())
        return;
    writeValue(QStringLiteral("%1_%2").arg(QStringLiteral("EQPreset"), presetName), values);
}

AppSettings::LanguageEntry AppSettings::GetLanguageEntry(const QString &id) const
{
    QSettings settings;
    // The braces fill the entry by position, so the code must stay ahead of the name. An id that
    // was never stored gives two empty texts.
    return {settings.value(QStringLiteral("lang_code_%1").arg(id)).toString(),
            settings.value(QStringLiteral("lang_name_%1").arg(id)).toString()};
}

void AppSettings::SetLanguageEntry(const LanguageEntry &entry, const QString &id)
{
    QSettings settings;
    settings.setValue(QStringLiteral("lang_code_%1").arg(id), entry.code);
    settings.setValue(QStringLiteral("lang_name_%1").arg(id), entry.name);
}

// ---- dates ------------------------------------------------------------------------------

void AppSettings::SetRefreshDate()
{
    // Only the day is kept, and the format has to stay the one GetRefreshDate parses.
    writeValue(QStringLiteral("RefreshDate"), QDate::currentDate().toString(Qt::TextDate));
}

// With nothing stored, the date stays as the caller passed it and the result judges that value, so
// callers pass a fresh QDate to get false. A stored text that cannot be parsed overwrites it with
// an invalid date.
bool AppSettings::GetRefreshDate(QDate &date) const
{
    const QVariant stored = readValue(QStringLiteral("RefreshDate"));
    if (stored.isValid()) {
        const QString text = stored.toString();
        date = QDate::fromString(text, Qt::TextDate);
        qCDebug(lcDesktop).noquote() << "AppSettings::GetRefreshDate" << text;
    }
    return date.isValid();
}

bool AppSettings::HasRefreshDate() const
{
    QDate date;
    return GetRefreshDate(date);
}

bool AppSettings::IsCleanUpOn() const
{
    return GetCleanUpOldRecordingsDays() > 0;
}

// Due from the day that lies the set number of days after the stored date: with 30 days and 1
// March stored, the first due day is 31 March. Zero or fewer days switch it off.
bool AppSettings::IsCleanUpDue() const
{
    const int days = GetCleanUpOldRecordingsDays();
    if (days <= 0)
        return false;
    const QDate today = QDate::currentDate();
    const QString stored = GetCleanUpOldRecordingsDate();
    // With no date stored the base lies exactly the interval back, so the clean-up is due at once.
    QDate base = stored.isEmpty() ? today.addDays(-days) : QDate::fromString(stored, Qt::TextDate);
    if (!base.isValid())
        return true; // an unreadable date counts as long past
    return today >= base.addDays(days);
}

bool AppSettings::IsOnlineBackupDue() const
{
    const uint days = GetBackupOnlineDays();
    // The day count is unsigned, so zero is its only "off" value.
    if (days == 0 || !GetAutoBackupOnline())
        return false;
    QDate refreshed;
    // A missing refresh date means not due, the opposite of IsCleanUpDue. With 7 days and a
    // refresh on 10 May, the backup is due from 17 May.
    if (!GetRefreshDate(refreshed))
        return false;
    return QDate::currentDate() >= refreshed.addDays(days);
}

bool AppSettings::UseMultipleStreams() const
{
    bool multiple = GetMultipleStreams();
    // Holding Ctrl inverts the setting for this one call; the stored value stays as it is.
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier)
        multiple = !multiple;
    return multiple;
}

bool AppSettings::HasLive365SessionID() const
{
    return !GetLive365SessionID().isEmpty();
}
