#pragma once

#include "qtbassobject.h"

#include <QMap>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>

namespace BASS {

// A directory genre with its sub-genres. A genre owns its sub-genre map and
// the genres in it; copies get copies of the sub-genres.
class Genre : public QT_BASS::Object
{
public:
    using SubGenres = QMap<QString, Genre *>;

    Genre();
    Genre(const Genre &other);
    Genre &operator=(const Genre &other);
    ~Genre() override;

    void assign(const Genre &other);
    // Empties the record; with deleteSubGenres false the sub-genres are only
    // forgotten and whoever holds them owns them.
    void clear(bool deleteSubGenres = true);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isNameEmpty() const { return m_name.isEmpty(); }
    const QString &sourceName() const { return m_sourceName; }
    void setSourceName(const QString &name) { m_sourceName = name; }
    const QString &text1() const { return m_text1; }
    void setText1(const QString &text) { m_text1 = text; }
    int number1() const { return m_number1; }
    void setNumber1(int number) { m_number1 = number; }

    // The sub-genres by name, or null when there are none.
    SubGenres *subGenres() const { return m_subGenres; }
    // Takes ownership; a sub-genre of the same name is replaced (and deleted).
    // A null pointer is ignored.
    void addSubGenre(Genre *genre);
    void addSubGenre(const Genre &genre);

    static bool lessThan(const Genre &a, const Genre &b);
    static bool lessThan(const Genre *a, const Genre *b);

private:
    QString m_name;
    QString m_sourceName;
    SubGenres *m_subGenres = nullptr;
    QString m_text1;
    int m_number1 = 0;
};

// A radio network with its logo; copies share the logo.
class Network : public QT_BASS::Object
{
public:
    Network();
    Network(const Network &other);
    Network &operator=(const Network &other);
    ~Network() override;

    void assign(const Network &other);
    void clear();

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isNameEmpty() const { return m_name.isEmpty(); }
    const QString &text1() const { return m_text1; }
    void setText1(const QString &text) { m_text1 = text; }

    QSharedPointer<QPixmap> logo() const { return m_logo; }
    // Loads the logo from a picture file; an unreadable file gives a null
    // pixmap.
    void setLogoFile(const QString &path);

    static bool lessThan(const Network &a, const Network &b);
    static bool lessThan(const Network *a, const Network *b);

private:
    QString m_name;
    QSharedPointer<QPixmap> m_logo;
    QString m_text1;
};

} // namespace BASS
