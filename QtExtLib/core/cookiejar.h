#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QStringList>

class QWebSettings;

namespace QT_EXT {

// The persistent cookie store of the web traffic. Cookies load lazily from
// "cookies.ini" in the data folder (mode 0600) and are written back 5 s after
// a change; session cookies stay in memory. Which sites may set cookies is an
// accept policy with per-host exception lists; how long they live a keep
// policy; both policies live in the application's default settings, group
// "cookies". Whatever the policy, the domain rules hold: a site cannot set a
// cookie for another domain. A null web-settings handle disables the jar.
class CookieJar : public QNetworkCookieJar
{
    Q_OBJECT
    Q_PROPERTY(AcceptPolicy acceptPolicy READ acceptPolicy WRITE setAcceptPolicy)
    Q_PROPERTY(KeepPolicy keepPolicy READ keepPolicy WRITE setKeepPolicy)
    Q_PROPERTY(QStringList blockedCookies READ blockedCookies WRITE setBlockedCookies)
    Q_PROPERTY(QStringList allowedCookies READ allowedCookies WRITE setAllowedCookies)
    Q_PROPERTY(QStringList allowForSessionCookies READ allowForSessionCookies WRITE setAllowForSessionCookies)
public:
    enum AcceptPolicy { AcceptAlways, AcceptNever, AcceptOnlyFromSitesNavigatedTo };
    Q_ENUM(AcceptPolicy)
    enum KeepPolicy { KeepUntilExpire, KeepUntilExit, KeepUntilTimeLimit };
    Q_ENUM(KeepPolicy)

    CookieJar(QObject *parent, QWebSettings *webSettings, const QString &folder);
    ~CookieJar() override;

    void setDataFolder(const QString &folder);
    QString fileName() const { return filePath; }
    bool isLoaded() const { return loaded; }

    void load();
    void save();
    void scheduleSave();

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;
    virtual QWebSettings *webSettings() const { return m_webSettings; }
    void setWebSettings(QWebSettings *settings) { m_webSettings = settings; }

    AcceptPolicy acceptPolicy() const;
    void setAcceptPolicy(AcceptPolicy policy);
    KeepPolicy keepPolicy() const;
    void setKeepPolicy(KeepPolicy policy);
    QStringList blockedCookies() const;
    void setBlockedCookies(const QStringList &list);
    QStringList allowedCookies() const;
    void setAllowedCookies(const QStringList &list);
    QStringList allowForSessionCookies() const;
    void setAllowForSessionCookies(const QStringList &list);

    // Every cookie held now, persistent and session ones.
    QList<QNetworkCookie> cookies() const { return allCookies(); }
    void showCookies();

    // The stored form of a cookie list (version 23), and its reading.
    static QByteArray encodeCookies(const QList<QNetworkCookie> &cookies);
    static QList<QNetworkCookie> decodeCookies(const QByteArray &data);
    static void registerTypes();

signals:
    void cookiesChanged();

public slots:
    void clear();
    void loadSettings();
    void slot_Save();

private:
    // One of the exception lists set anew: sorted, and saved a little later.
    void replaceList(QStringList &target, const QStringList &list);
    void purgeOldCookies();
    // The end of the session: KeepUntilExit drops every cookie, and a pending save is written.
    void finish();
    void ensureLoaded() const;

    bool loaded = false;
    bool savePending = false;
    QString dataFolder;
    QString filePath;
    QList<QNetworkCookie> noCookies;
    AcceptPolicy m_acceptPolicy = AcceptOnlyFromSitesNavigatedTo;
    KeepPolicy m_keepPolicy = KeepUntilExpire;
    QWebSettings *m_webSettings = nullptr;
    QStringList m_blockedCookies;
    QStringList m_allowedCookies;
    QStringList m_allowForSessionCookies;
};

// The cookie jar installed on the shared network access manager, or null.
CookieJar *cookieJar();
// The one jar of every page: installs a jar on the shared manager the first
// time and returns that same jar afterwards.
CookieJar *sharedCookieJar(QWebSettings *webSettings, const QString &folder);

} // namespace QT_EXT
