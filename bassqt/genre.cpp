/*
 * Keeps genres and networks as records that can be copied, emptied and sorted by name. Copy
 * construction and assignment both go through assign(), which empties the target before it copies.
 * Genres form a tree of raw pointers, so clear() and addSubGenre() are the places where sub-genres
 * get deleted.
 */
#include "genre.h"

namespace BASS {

Genre::Genre() = default;

Genre::Genre(const Genre &other)
    : QT_BASS::Object()
{
    assign(other);
}

Genre &Genre::operator=(const Genre &other)
{
    if (&other != this)
        assign(other);
    return *this;
}

Genre::~Genre()
{
    clear(true);
}

void Genre::assign(const Genre &other)
{
    // Without this check clear() would empty the source before it is read.
    if (&other == this)
        return;
    clear(true);
    m_name = other.m_name;
    m_sourceName = other.m_sourceName;
    m_text1 = other.m_text1;
    m_number1 = other.m_number1;
    if (other.m_subGenres) {
        m_subGenres = new SubGenres;
        // The copy constructor recurses through assign(), so deeper levels are duplicated too;
        // null entries are left out.
        for (auto it = other.m_subGenres->cbegin(); it != other.m_subGenres->cend(); ++it) {
            if (it.value())
                m_subGenres->insert(it.value()->name(), new Genre(*it.value()));
        }
    }
}

void Genre::clear(bool deleteSubGenres)
{
    m_name = QString();
    m_sourceName = QString();
    m_text1 = QString();
    m_number1 = 0;
    if (m_subGenres) {
        if (deleteSubGenres)
            qDeleteAll(*m_subGenres);
        delete m_subGenres;
        m_subGenres = nullptr;
    }
}

void Genre::addSubGenre(Genre *genre)
{
    if (!genre)
        return;
    if (!m_subGenres)
        m_subGenres = new SubGenres;
    // Looked up before insert() replaces the entry, or the old pointer would be lost. Adding the
    // same pointer again must not delete it.
    Genre *previous = m_subGenres->value(genre->name(), nullptr);
    m_subGenres->insert(genre->name(), genre);
    if (previous && previous != genre)
        delete previous;
}

void Genre::addSubGenre(const Genre &genre)
{
    addSubGenre(new Genre(genre));
}

bool Genre::lessThan(const Genre &a, const Genre &b)
{
    // "Rock" and "rock" count as equal: neither is less than the other.
    return a.m_name.compare(b.m_name, Qt::CaseInsensitive) < 0;
}

bool Genre::lessThan(const Genre *a, const Genre *b)
{
    return lessThan(*a, *b);
}

Network::Network() = default;

Network::Network(const Network &other)
    : QT_BASS::Object()
{
    assign(other);
}

Network &Network::operator=(const Network &other)
{
    if (&other != this)
        assign(other);
    return *this;
}

Network::~Network() = default;

void Network::assign(const Network &other)
{
    if (&other == this)
        return;
    clear();
    m_name = other.m_name;
    m_text1 = other.m_text1;
    m_logo = other.m_logo;
}

void Network::clear()
{
    m_name = QString();
    m_text1 = QString();
    m_logo.reset();
}

void Network::setLogoFile(const QString &path)
{
    // Creates a new pixmap instead of loading into the shared one, so copies keep the logo they
    // had.
    m_logo = QSharedPointer<QPixmap>::create(path);
}

bool Network::lessThan(const Network &a, const Network &b)
{
    return a.m_name.compare(b.m_name, Qt::CaseInsensitive) < 0;
}

bool Network::lessThan(const Network *a, const Network *b)
{
    return lessThan(*a, *b);
}

} // namespace BASS
