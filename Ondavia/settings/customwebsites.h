#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// One entry of the user's web-site list.
class CustomWebSite : public QObject
{
public:
    struct Info {
        QString name;
        QString url;      // identity of the entry within the list
        QString iconFile;
        QIcon icon;       // loaded from iconFile; never written
    };

    CustomWebSite() : QObject(nullptr) {}
    CustomWebSite(const CustomWebSite &other) : QObject(nullptr), m_info(other.m_info) {}
    CustomWebSite &operator=(const CustomWebSite &other)
    {
        m_info = other.m_info;
        return *this;
    }

    bool isEmpty() const { return m_info.url.isEmpty(); }
    void clear() { m_info = Info(); }
    Info &info() { return m_info; }
    const Info &info() const { return m_info; }
    void setInfo(const Info &info) { m_info = info; }

    // Line form: name "|" url "|" iconFile.
    QString toString() const;
    void fromString(const QString &line);

private:
    Info m_info;
};

using CustomWebSitePtr = QSharedPointer<CustomWebSite>;

// The user's web sites, kept in "websites.txt" in the data folder.
class CustomWebSites : public QObject
{
public:
    CustomWebSites() : QObject(nullptr) {}

    void load(const QString &path);
    void save(const QString &path) const;
    void add(const CustomWebSite &site);
    bool contains(const CustomWebSite &site) const;
    CustomWebSitePtr findByUrl(const CustomWebSite &site) const;
    void clear() { m_sites.clear(); }
    bool isEmpty() const { return m_sites.isEmpty(); }
    const QList<CustomWebSitePtr> &sites() const { return m_sites; }

private:
    QList<CustomWebSitePtr> m_sites;
};
