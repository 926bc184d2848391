/*
 * Keeps a list of web sites in a text file, one site a line as name, address and icon file with
 * bars between them. Loading replaces the list and sorts it by name, while saving writes it in its
 * present order. The address tells sites apart: both looking up and adding go by it and ignore the
 * name.
 */
#include "presets/customwebsites.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

QString CustomWebSite::toString() const
{
    return m_info.name + QLatin1Char('|') + m_info.url + QLatin1Char('|') + m_info.iconFile;
}

void CustomWebSite::fromString(const QString &line)
{
    // Empty parts count, so a line that ends in a bar for want of an icon file still has its
    // three.
    const QStringList parts = line.split(QLatin1Char('|'));
    if (parts.size() < 3)
        return;
    m_info.name = parts.at(0);
    m_info.url = parts.at(1);
    m_info.iconFile = parts.at(2);
    m_info.icon = QIcon();
    if (!m_info.iconFile.isEmpty() && QFileInfo::exists(m_info.iconFile))
        m_info.icon = QIcon(m_info.iconFile);
}

void CustomWebSites::load(const QString &path)
{
    m_sites.clear();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    for (const auto &site : m_sites)
        out << site->toString() << '\n';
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
    // The new record goes to the end of the list, so the name order returns with the next load.
    if (const auto existing = findByUrl(site))
        m_sites.removeOne(existing);
    m_sites.append(CustomWebSitePtr::create(site));
}
