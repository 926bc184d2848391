#pragma once

#include <QMap>
#include <QString>

// The loaded language file: the translations of interface texts, of country
// and world-region names and of genre names. Country and genre names travel
// through the program in their English directory form; originalCountry and
// originalGenre give the language's wording for display, translateCountry and
// translateGenre turn the wording back into the directory form.
//
// A language file is UTF-8 text, one "English|translation" entry a line. A
// line starting with ";" is a comment, or a header that begins the countries
// section (it contains "Countries", "Regions" or "Regiones") or the genres
// section ("Genres"); an empty line ends a section.
class CLangManager
{
public:
    virtual ~CLangManager();

    static CLangManager &instance();

    // Loads a language file, or English (which has no file) for an empty path
    // or one containing "English.lng". A failure leaves English in force and
    // its message in lastError.
    void load(const QString &path);
    const QString &lastError() const { return m_error; }

    QString lookup(const QString &text) const;
    // `source` is a program text in UTF-8 (as tr() receives it).
    QString translate(const char *source) const;
    bool hasTranslation(const char *source) const;

    QString translateCountry(const QString &text) const;
    QString originalCountry(const QString &text) const;
    void translateGenre(QString &text) const;
    void originalGenre(QString &text) const;
    // The directory name of a genre or country picked from a menu.
    QString directoryName(const QString &text) const;
    bool isGenreTableEmpty() const { return m_genres.isEmpty(); }

    // The country whose flag stands for a language name ("Deutsch" -> "Germany").
    static QString languages(const QString &language);

    // The language file named by a "/lang=" switch's value: a bare file name
    // (no folder part) in lower case with ".lng" appended, or an empty text
    // when the value names no file. When `folder` holds a file of that name
    // in another letter case, that file's own name is returned.
    static QString fileNameFromSwitch(const QString &value, const QString &folder = QString());

    // Loads the language chosen in the settings ("English.lng" when none is)
    // from the program's languages folder; returns lastError.
    QString loadFromSettings();

private:
    CLangManager() = default;
    CLangManager(const CLangManager &) = delete;
    CLangManager &operator=(const CLangManager &) = delete;

    void clearTables();
    void readFile(class QFile &file);

    QMap<QString, QString> m_texts;
    QMap<QString, QString> m_genresReverse;
    QMap<QString, QString> m_countriesReverse;
    QMap<QString, QString> m_genres;
    QMap<QString, QString> m_countries;
    QString m_error;
};
