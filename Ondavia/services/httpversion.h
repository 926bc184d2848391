#pragma once
// Whether the makers have published a newer version of the program: their
// what's-new page names it in its first "<h2>Version" heading.
#include "qhttpext.h"

#include <QObject>
#include <QString>

// Major, minor and patch of a version text ("1.85" reads 1.85.0).
struct VersionNumber
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    explicit VersionNumber(const QString &text);
    bool isNewerThan(const VersionNumber &other) const;
};

class HttpVersion : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *RunningVersion = "1.85";

    explicit HttpVersion(QObject *parent = nullptr);

    // Fetches the page: silently, or (interactive) in a modal download
    // dialog and with "No new version found" when nothing newer is there.
    void check(bool interactive);
    void parseVersion(const QString &page);

    // The page's address on the makers' web site; empty while no site is
    // configured.
    static QString pageUrl();
    // The version text of the page's first "<h2>Version" heading.
    static QString versionText(const QString &page);

signals:
    void signal_NewVersion(const QString &version, const QString &notes, bool interactive);

public slots:
    void slot_Ready(const QT_EXT::QHttpExt::httpInfo *info);

private:
    QT_EXT::QHttpExt http;
    bool interactive = false;
};
