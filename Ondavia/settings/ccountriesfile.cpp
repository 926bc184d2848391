/*
 * Parses the country and capital tables into maps and answers look-ups by place, region and state
 * from them. While loading, blank lines and header lines decide how the next line is read: as a
 * country, a state or a radio network. A states header refers back to a country by name, so that
 * country must come earlier in the table. The state look-ups go through findCountry and so accept
 * the same place texts. Only the country records are heap objects owned here; the other maps hold
 * plain texts and keep growing over repeated loads.
 */
#include "settings/ccountriesfile.h"

#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "lazyicon.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTextStream>

#include <algorithm>

// The tables and flags are compiled into this static library; their
// resources must be registered by hand before the first use.
static void registerCountryResources()
{
    // The static runs the registration once, however often the function is called. The function
    // stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(countrydata);
        Q_INIT_RESOURCE(countryflags);
        return true;
    }();
    Q_UNUSED(done);
}

namespace NS_COUNTRIES {

namespace {

const QLatin1String kFlagsPath(":/Flags/Resources/Flags/");
const QLatin1String kStatesHeader("Country_States|");
const QLatin1String kNetworksHeader("Country_Networks");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Index of the first character after the separator at `sep` and the run of
// further separators directly after it.
int skipRun(const QString &text, int sep, QChar separator)
{
    // For "US||USA" with the separator at 2 this returns 4, the position of the second "U".
    int pos = sep + 1;
    while (pos < text.size() && text.at(pos) == separator)
        ++pos;
    return pos;
}

// Text before the first separator, and the rest after the run of separators
// there (the whole text and an empty rest when it has none).
QPair<QString, QString> splitAtRun(const QString &text, QChar separator)
{
    const int sep = text.indexOf(separator);
    if (sep < 0)
        return {text, QString()};
    // "Paris", two tabs and "France" give "Paris" and "France", so columns padded with several
    // tabs still split in two.
    return {text.left(sep), text.mid(skipRun(text, sep, separator))};
}

// True when the flag pictures hold a readable picture of that name: the
// folder is listed once instead of opening every name's file.
bool hasNamedFlag(const QString &fileName)
{
    // The set is filled on the first call and kept, so the flag resources must be registered by
    // then; the constructor of CCountriesFile sees to that.
    static const QSet<QString> pictures = [] {
        QSet<QString> names;
        // Without GIF support in Qt the set stays empty and every country falls back to the flag
        // of its code.
        if (QImageReader::supportedImageFormats().contains("gif")) {
            const QStringList files = QDir(kFlagsPath).entryList({QStringLiteral("*.gif")}, QDir::Files);
            names = QSet<QString>(files.begin(), files.end());
        }
        return names;
    }();
    return pictures.contains(fileName);
}

} // namespace

CCountriesFile::CCountriesFile()
{
    registerCountryResources();
}

CCountriesFile::~CCountriesFile()
{
    clear();
}

void CCountriesFile::clear()
{
    // The map holds bare pointers, so the records are deleted before their entries are dropped.
    qDeleteAll(m_countries);
    m_countries.clear();
}

bool CCountriesFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The old records go only once the new file is open, so a failed load leaves them usable.
    clear();

    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inNetworks = false;
    CountryApp *current = nullptr;
    QString raw;
    while (in.readLineInto(&raw)) {
        const QString line = raw.trimmed();
        // A blank line ends a list of states or networks; lines after it are countries again until
        // the next header.
        if (line.isEmpty()) {
            inNetworks = false;
            current = nullptr;
        } else if (current && current->statesByName()) {
            // Once the current country has a state table, each line up to the next blank one is
            // taken as a state, even one that looks like a header. This test therefore has to come
            // before the header tests.
            const auto parts = splitAtRun(line, QLatin1Char('|'));
            current->addState(parts.first.trimmed(), parts.second.trimmed());
        } else if (line.contains(kStatesHeader, Qt::CaseInsensitive)) {
            // "Country_States|USA" gives the key "usa", the lower-cased form under which countries
            // are stored. An unknown country leaves the current one as it was.
            const QString key = splitAtRun(line, QLatin1Char('|')).second.trimmed().toLower();
            const auto it = m_countries.constFind(key);
            if (it != m_countries.constEnd()) {
                current = it.value();
                current->resetStates();
            }
        } else if (line.contains(kNetworksHeader, Qt::CaseInsensitive)) {
            inNetworks = true;
        } else if (inNetworks) {
            const QStringList parts = line.split(QLatin1Char('|'));
            // Network lines need exactly one bar: here a run of bars is not skipped, so "A||B"
            // splits into three parts and is dropped.
            if (parts.size() == 2)
                m_networks.insert(parts.at(0), parts.at(1));
        } else {
            readCountryLine(line, current);
        }
    }
    return true;
}

void CCountriesFile::readCountryLine(const QString &line, CountryApp *&current)
{
    // FIPS|ISO|name|region; after each "|" further "|" and blanks are skipped.
    QString fields[4];
    int pos = 0;
    for (int i = 0; i < 4 && pos <= line.size(); ++i) {
        // The fourth field takes the rest of the line, bars included. "FR|FR| France||Europe"
        // gives "FR", "FR", "France" and "Europe". As runs of bars are skipped, a field cannot be
        // left empty in the middle: the next one would move into its place.
        const int sep = i < 3 ? line.indexOf(QLatin1Char('|'), pos) : -1;
        if (sep < 0) {
            // A line with fewer bars ends here and leaves the remaining fields empty.
            fields[i] = line.mid(pos);
            break;
        }
        fields[i] = line.mid(pos, sep - pos);
        pos = skipRun(line, sep, QLatin1Char('|'));
        while (pos < line.size() && isBlank(line.at(pos)))
            ++pos;
    }

    auto *country = new CountryApp;
    country->setFipsCode(fields[0]);
    country->setCode(fields[1]);
    country->setName(fields[2]);
    country->setRegion(fields[3]);

    // The flag of the code, and for the lists the flag named after the
    // country where there is one, else the code's; both are read from
    // their pictures when first shown (about 250 of them).
    const QString codeFile = fields[1].toLower() + QLatin1String(".ico");
    const QIcon codeFlag = QT_EXT::lazyFileIcon(kFlagsPath + codeFile);
    country->setFlag(codeFlag);
    const QString nameFile = fields[2] + QLatin1String(".gif");
    const bool named = hasNamedFlag(nameFile);
    country->setFlagIcon(named ? QT_EXT::lazyFileIcon(kFlagsPath + nameFile) : codeFlag);
    // The file name is kept without its folder and names the same picture as the flag icon.
    country->setFlagFile(named ? nameFile : codeFile);

    const QString key = fields[2].toLower();
    // A country listed twice replaces its first record, which must be deleted here because
    // insert() would only overwrite the pointer.
    delete m_countries.value(key, nullptr);
    m_countries.insert(key, country);
    if (!fields[3].isEmpty())
        m_regions.insert(fields[3], fields[3]);
    current = country;
}

bool CCountriesFile::loadCapitals(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QTextStream in(&file);
    in.setCodec("ISO 8859-1");
    QString raw;
    while (in.readLineInto(&raw)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const auto parts = splitAtRun(line, QLatin1Char('\t'));
        const QString capital = parts.first.trimmed();
        QString country = parts.second;
        int start = 0;
        while (start < country.size() && isBlank(country.at(start)))
            ++start;
        country = country.mid(start);
        // A line without a country would answer the look-up of an empty name.
        if (country.isEmpty())
            continue;
        // Any spelling that contains the long name is filed under the short one, so London is
        // found under "UK" and not under "United Kingdom". Unlike the country keys, these keep
        // their case.
        if (country.contains(QLatin1String("United States")))
            country = QStringLiteral("USA");
        if (country.contains(QLatin1String("United Kingdom")))
            country = QStringLiteral("UK");
        m_capitals.insert(country, capital);
    }
    return true;
}

CountryApp *CCountriesFile::findCountry(const QString &place) const
{
    if (place.isEmpty())
        return nullptr;
    QString name = place;
    const int comma = place.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        int pos = skipRun(place, comma, QLatin1Char(','));
        while (pos < place.size() && isBlank(place.at(pos)))
            ++pos;
        // Everything after the first comma is the country: "Paris, France" is looked up as
        // "France".
        name = place.mid(pos);
    }
    if (name.isEmpty())
        return nullptr;
    // Only the first letter is raised, so "united States" still meets the comparisons below. For
    // other names the case does not matter, as the key is lower-cased at the end.
    name[0] = name.at(0).toUpper();
    if (name == QLatin1String("United Kingdom"))
        name = QStringLiteral("UK");
    else if (name == QLatin1String("United States"))
        name = QStringLiteral("USA");
    return m_countries.value(name.toLower(), nullptr);
}

void CCountriesFile::countriesOfRegion(const QString &region, QList<CountryApp *> &list) const
{
    list.clear();
    for (CountryApp *country : m_countries) {
        if (country->region() == region)
            list.append(country);
    }
    const CLangManager &lang = CLangManager::instance();
    std::sort(list.begin(), list.end(), [&lang](const CountryApp *a, const CountryApp *b) {
        // originalCountry turns the table's name into the one of the loaded language. The order
        // therefore fits the language at the time of the call, and a list kept across a language
        // change has to be fetched again.
        return QString::localeAwareCompare(lang.originalCountry(a->name()),
                                           lang.originalCountry(b->name())) < 0;
    });
}

CountryApp *CCountriesFile::countryOfState(const QString &stateName) const
{
    // QMap iterates by key, so if two countries share a state name, the one whose lower-cased name
    // sorts first wins.
    for (CountryApp *country : m_countries) {
        const StateMap *states = country->statesByName();
        if (states && states->contains(stateName))
            return country;
    }
    return nullptr;
}

QString CCountriesFile::stateCode(const QString &country, const QString &stateName) const
{
    const CountryApp *record = findCountry(country);
    const StateMap *states = record ? record->statesByName() : nullptr;
    // An unknown state yields a default entry and so its default code; an unknown country, or one
    // without states, yields an empty text.
    return states ? states->value(stateName).code : QString();
}

QString CCountriesFile::stateName(const QString &country, const QString &stateCode) const
{
    const CountryApp *record = findCountry(country);
    const StateMap *states = record ? record->statesByCode() : nullptr;
    return states ? states->value(stateCode).name : QString();
}

QString CCountriesFile::capitalOf(const QString &country) const
{
    // The name must match exactly as loadCapitals filed it; no comma, case or long form is
    // resolved here.
    return m_capitals.value(country);
}

bool loadShippedTables(CCountriesFile &file)
{
    registerCountryResources();
    const bool countries = file.load(AppSettings::GetResourcePath(QStringLiteral("countries.txt")));
    // Both results are taken before they are combined, so the capitals are read even when the
    // countries failed.
    const bool capitals = file.loadCapitals(AppSettings::GetResourcePath(QStringLiteral("capitals.txt")));
    return countries && capitals;
}

} // namespace NS_COUNTRIES
