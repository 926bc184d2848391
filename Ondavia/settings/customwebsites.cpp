/*
 * Keeps a list of web sites in memory and stores it as UTF-8 text, one line per site. Loading
 * replaces the whole list and sorts it by name; later changes stay in memory until save is called.
 * Entries are matched by address alone. The list holds shared pointers, so whoever gets an entry
 * from findByUrl changes the listed entry itself.
 */
#include "settings/customwebsites.h"

#include "lazyicon.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

QString CustomWebSite::toString() const
{
    // One entry a line, its fields split by "|": a name loses its "|" and
    // line breaks, an address and a file path carry "|" as "%7C".
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    QString name = m_info.name;
    name.remove(QLatin1Char('|')).remove(breaks);
    QString url = m_info.url;
    url.replace(QLatin1Char('|'), QLatin1String("%7C")).remove(breaks);
    QString iconFile = m_info.iconFile;
    iconFile.replace(QLatin1Char('|'), QLatin1String("%7C")).remove(breaks);
    return name + QLatin1Char('|') + url + QLatin1Char('|') + iconFile;
}

// A line with fewer than three fields leaves the entry as it was. Only the icon path gets its "|"
// back, because it has to name a file on disk: "A|u|x%7Cy.ico" yields the path "x|y.ico". The
// address keeps "%7C", the percent-encoded form.
void CustomWebSite::fromString(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('|'));
    if (parts.size() < 3)
        return;
    m_info.name = parts.at(0);
    m_info.url = parts.at(1);
    m_info.iconFile = parts.at(2);
    m_info.iconFile.replace(QLatin1String("%7C"), QLatin1String("|"));
    m_info.icon = QIcon();
    if (!m_info.iconFile.isEmpty() && QFileInfo::exists(m_info.iconFile))
        m_info.icon = QT_EXT::lazyFileIcon(m_info.iconFile);
}

void CustomWebSites::load(const QString &path)
{
    // Cleared before the file is opened, so an unreadable file leaves an empty list.
    m_sites.clear();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            auto site = CustomWebSitePtr::create();
            site->fromString(in.readLine());
            m_sites.append(site);
        }
    }
    std::sort(m_sites.begin(), m_sites.end(), [](const CustomWebSitePtr &a, const CustomWebSitePtr &b) {
        return QString::localeAwareCompare(a->info().name, b->info().name) < 0;
    });
}

void CustomWebSites::save(const QString &path) const
{
    // Written whole or not at all: a failed write keeps the old list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    for (const auto &site : m_sites)
        out << site->toString() << '\n';
    // The stream buffers its text, so it must be flushed before commit puts the new file in place
    // of the old one.
    out.flush();
    file.commit();
}

CustomWebSitePtr CustomWebSites::findByUrl(const CustomWebSite &site) const
{
    for (const auto &entry : m_sites) {
        if (entry->info().url == site.info().url)
            return entry;
    }
    return {};
}

bool CustomWebSites::contains(const CustomWebSite &site) const
{
    return !findByUrl(site).isNull();
}

void CustomWebSites::add(const CustomWebSite &site)
{
    // The replacement goes to the end of the list, not to the old position; sorting happens only
    // in load.
    if (const auto existing = findByUrl(site))
        m_sites.removeOne(existing);
    m_sites.append(CustomWebSitePtr::create(site));
}
