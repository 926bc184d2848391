/*
 * Reads a language file into tables for texts, countries and genres and answers look-ups from
 * them. Countries and genres are kept in both directions: the "original" methods go from the
 * file's key to its translation, the "translate" methods for countries and genres go back from the
 * translation to the key. Each load empties the tables first, so they hold one language at a time.
 * A look-up that finds nothing generally returns its input, which keeps the program readable with
 * empty tables. loadFromSettings chooses the file and hands back the error text of the load.
 */
#include "settings/clangmanager.h"

#include "settings/appsettings.h"
#include "busycursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// The table that receives the next entries; reading starts in Texts and returns there after each
// blank line.
enum class Section { Texts, Countries, Genres };

} // namespace

CLangManager::~CLangManager() = default;

CLangManager &CLangManager::instance()
{
    // Created on the first call and shared by all callers, so a load changes the answers for the
    // whole program.
    static CLangManager manager;
    return manager;
}

void CLangManager::clearTables()
{
    m_texts.clear();
    m_genresReverse.clear();
    m_countriesReverse.clear();
    m_genres.clear();
    m_countries.clear();
}

void CLangManager::load(const QString &path)
{
    // The error text describes the latest load only; empty means that it succeeded.
    m_error.clear();
    clearTables();

    // English is the wording of the sources, so no file is read and only one name is replaced. The
    // test is case-sensitive and looks at the whole path.
    if (path.isEmpty() || path.contains(QLatin1String("English.lng"))) {
        m_texts.insert(QStringLiteral("Vantrelo"), QStringLiteral("Ondavia"));
        return;
    }

    const QT_EXT::BusyCursor wait(Qt::WaitCursor);
    QString fileName = path;
    // A bare name such as "French" becomes "French.lng".
    if (!fileName.contains(QLatin1String(".lng")))
        fileName += QLatin1String(".lng");

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The tables are already empty at this point, so after a failed load the program shows its
        // source texts, not the previous language.
        m_error = QCoreApplication::translate("CLangManager", "Failed to load language file")
                + QLatin1Char('\n') + fileName + QLatin1Char('\n')
                + QCoreApplication::translate("CLangManager", "Reason") + QLatin1String(": ")
                + file.errorString();
        return;
    }
    readFile(file);
}

void CLangManager::readFile(QFile &file)
{
    QTextStream in(&file);
    in.setCodec("UTF-8");
    Section section = Section::Texts;
    QString line;
    while (in.readLineInto(&line)) {
        // Only a truly empty line ends a section. One made of blanks does not; it has no bar and
        // is skipped further down.
        if (line.isEmpty()) {
            section = Section::Texts;
            continue;
        }
        if (line.startsWith(QLatin1Char(';'))) {
            // Lines starting with ";" are comments, but certain words in them also switch the
            // section. Regions share the table of the countries.
            if (line.contains(QLatin1String("Countries")) || line.contains(QLatin1String("Regions"))
                || line.contains(QLatin1String("Regiones"))) {
                section = Section::Countries;
            } else if (line.contains(QLatin1String("Genres")) && section != Section::Countries) {
                // Inside the countries section a comment that mentions genres does not switch; a
                // blank line has to come first.
                section = Section::Genres;
            }
            continue;
        }
        const int bar = line.indexOf(QLatin1Char('|'));
        // An entry without its English text would answer every empty look-up.
        if (bar <= 0)
            continue;
        // Extra bars directly after the first are padding: in "Yes||Oui" the bar is at 3 and the
        // translation starts at 5. A later bar belongs to the translation.
        int start = bar + 1;
        while (start < line.size() && line.at(start) == QLatin1Char('|'))
            ++start;
        const QString key = line.left(bar);
        const QString translation = line.mid(start);
        // An entry without a translation is left out, so its source text is shown in place of an
        // empty one.
        if (translation.isEmpty())
            continue;
        switch (section) {
        case Section::Texts:
            m_texts.insert(key, translation);
            break;
        case Section::Countries:
            m_countries.insert(key, translation);
            // When two keys share a translation, the later line wins in the reverse table, while
            // both stay in the forward one.
            m_countriesReverse.insert(translation, key);
            break;
        case Section::Genres:
            m_genres.insert(key, translation);
            m_genresReverse.insert(translation, key);
            break;
        }
    }
}

// Texts come before countries and countries before genres, so a word found in several tables gets
// the translation of the first.
QString CLangManager::lookup(const QString &text) const
{
    auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        return it.value();
    it = m_countries.constFind(text);
    if (it != m_countries.constEnd())
        return it.value();
    it = m_genres.constFind(text);
    if (it != m_genres.constEnd())
        return it.value();
    return text;
}

QString CLangManager::translate(const char *source) const
{
    if (!source || !*source)
        return QString();
    // Source texts are taken as UTF-8, the encoding in which the language file is read, so
    // accented keys can match.
    return lookup(QString::fromUtf8(source));
}

bool CLangManager::hasTranslation(const char *source) const
{
    if (!source || !*source)
        return false;
    const QString text = QString::fromUtf8(source);
    // An entry whose translation equals its source counts as no translation.
    return lookup(text) != text;
}

// Goes from the name shown in the loaded language back to the file's key; a name without an entry
// is returned as it came.
QString CLangManager::translateCountry(const QString &text) const
{
    const QString name = m_countriesReverse.value(text);
    if (name.isEmpty())
        return text;
    // The one key that is handed out in a different spelling. A text missing from the table has
    // already returned above, so "Brazil" itself may pass through unchanged.
    if (name == QLatin1String("Brazil"))
        return QStringLiteral("Brasil");
    return name;
}

QString CLangManager::originalCountry(const QString &text) const
{
    return m_countries.value(text, text);
}

void CLangManager::translateGenre(QString &text) const
{
    // The text is changed in place and left alone when the table has no entry, which directoryName
    // relies on to see whether a genre was found.
    const auto it = m_genresReverse.constFind(text);
    if (it != m_genresReverse.constEnd())
        text = it.value();
}

void CLangManager::originalGenre(QString &text) const
{
    const auto it = m_genres.constFind(text);
    if (it != m_genres.constEnd())
        text = it.value();
}

QString CLangManager::directoryName(const QString &text) const
{
    QString name = text;
    translateGenre(name);
    // An unchanged text means that no genre matched, or one with the same name in both languages;
    // only then is it tried as a country.
    if (name == text)
        name = translateCountry(name);
    return name;
}

QString CLangManager::languages(const QString &language)
{
    // Leads from a language name to a country name. Some languages are listed under both their
    // English and their own name, and an unlisted one gives an empty text.
    static const QMap<QString, QString> flags = {
        {QStringLiteral("English"), QStringLiteral("UK")},
        {QStringLiteral("Spanish"), QStringLiteral("Spain")},
        {QStringLiteral("Catalan"), QStringLiteral("Spain")},
        {QStringLiteral("Polish"), QStringLiteral("Poland")},
        {QStringLiteral("Polski"), QStringLiteral("Poland")},
        {QStringLiteral("Swedish"), QStringLiteral("Sweden")},
        {QStringLiteral("Svenska"), QStringLiteral("Sweden")},
        {QStringLiteral("Norwegian"), QStringLiteral("Norway")},
        {QStringLiteral("Norsk"), QStringLiteral("Norway")},
        {QStringLiteral("Russian"), QStringLiteral("Russia")},
        {QStringLiteral("Chinese"), QStringLiteral("China")},
        {QStringLiteral("Japanese"), QStringLiteral("Japan")},
        {QStringLiteral("German"), QStringLiteral("Germany")},
        {QStringLiteral("Deutsch"), QStringLiteral("Germany")},
        {QStringLiteral("Dutch"), QStringLiteral("Netherlands")},
        {QStringLiteral("Nederlands"), QStringLiteral("Netherlands")},
        {QStringLiteral("Czech"), QStringLiteral("Czech Republic")},
        {QStringLiteral("French"), QStringLiteral("France")},
        {QStringLiteral("Italian"), QStringLiteral("Italy")},
        {QStringLiteral("Italiano"), QStringLiteral("Italy")},
        {QStringLiteral("Portuguese"), QStringLiteral("Portugal")},
        {QStringLiteral("Greek"), QStringLiteral("Greece")},
        {QStringLiteral("Romanian"), QStringLiteral("Romania")},
        {QStringLiteral("Hebrew"), QStringLiteral("Israel")},
        {QStringLiteral("Srpski"), QStringLiteral("Serbia")},
        {QStringLiteral("Serbian"), QStringLiteral("Serbia")},
        {QStringLiteral("Slovak"), QStringLiteral("Slovakia")},
        {QStringLiteral("Hungarian"), QStringLiteral("Hungary")},
        {QStringLiteral("Danish"), QStringLiteral("Denmark")},
    };
    return flags.value(language);
}

QString CLangManager::fileNameFromSwitch(const QString &value, const QString &folder)
{
    // Only the last path element counts: the switch chooses a file of the
    // languages folder and nothing outside it.
    QString name = value;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text. "lang\French" is
    // reduced to "french".
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    if (!name.endsWith(QLatin1String(".lng")))
        name += QLatin1String(".lng");
    if (!folder.isEmpty()) {
        // The name was lower-cased above, so the folder's own spelling is returned: "english"
        // finds "English.lng", the form that load() tests for. It also matters on file systems
        // that tell case apart.
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files);
        for (const QString &file : files) {
            if (file.compare(name, Qt::CaseInsensitive) == 0)
                return file;
        }
    }
    // With no match the lower-cased name is returned without a check that such a file exists.
    return name;
}

// Returns the error text of the load, empty on success, so the caller can decide whether to show
// it.
QString CLangManager::loadFromSettings()
{
    AppSettings &settings = AppSettings::instance();
    QString name = settings.GetLangFile();
    if (name.isEmpty())
        name = QStringLiteral("English.lng");
    load(settings.GetLanguageFilePath(name));
    return m_error;
}
