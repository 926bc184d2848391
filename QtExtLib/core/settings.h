#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace QT_EXT {

// Base of a program's settings object: fixes the program's identity for Qt,
// decides whether the program runs as a portable copy, chooses where the INI
// settings file and the data folder lie, and offers a few settings-backed
// helpers. Every access opens a short-lived default QSettings.
class Settings : public QObject
{
public:
    Settings(QObject *parent, const QString &applicationName, const QString &organizationName,
             bool keepSettingsBesideProgram = false);

    // Portable check, data folder (created when installed), identity, INI path.
    void setup();
    void detectPortable();
    bool isPortable() const { return m_portable; }

    // The folder an installed copy lives under ("/usr"); /usr/local and /opt count too.
    static QString programFilesFolder();
    static QStringList systemPrefixes();
    // True when the folder lies under none of the prefixes.
    static bool isPortableFolder(const QString &folder, const QStringList &prefixes,
                                 Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // The rule of all three programs: a copy is portable, its settings and
    // data beside it, only when the user asked for it: a file named
    // "portable" lies in its folder, or the settings file of a portable
    // set-up ("<organization>/<application>.ini") is there already; and
    // never under a system prefix. Anywhere else (a build folder, an
    // installation under ~/.local) the XDG folders hold them.
    static bool isPortableCopy(const QString &folder, const QString &organizationName,
                               const QString &applicationName);

    QString applicationFolder() const;
    QString applicationFilePath(const QString &fileName) const;
    // The program folder when portable, else <XDG data home>/<application name>;
    // the settings file (setup) beside the program when portable, else in the
    // XDG config home.
    QString dataFolder() const;
    QString dataFilePath(const QString &fileName) const;

    static void loadFont(QFont &font, int kind);
    static void saveFont(const QFont &font, int kind);
    static bool loadAppFont(QFont &font);
    static void saveAppFont(const QFont &font);

    // Geometry under "Window" + the window's object name.
    static void restoreWindowGeometry(QWidget *window);
    static void saveWindowGeometry(QWidget *window);

    // Has the shared cookie jar read its accept and keep policies again from
    // the settings group "cookies".
    static void reloadCookieSettings();

    static void removePath(const QString &path, bool onlyEmptyFolder = false);
    static void xmlEscape(QString &text);

    // Overrides the program folder (tests, and copies run from a build tree).
    void setApplicationFolder(const QString &folder) { m_applicationFolder = folder; }

private:
    QString m_organizationName;
    QString m_organizationDomain;
    QString m_applicationName;
    bool m_portable = false;
    QString m_applicationFolder;
};

// Sets the font from its stored text form when there is one; true when it did.
bool fontFromSetting(QFont &font, const QString &key);

} // namespace QT_EXT
