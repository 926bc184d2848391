#pragma once

#include <QString>
#include <QStringList>

class QFileInfo;

// The clean-up behind "/uninstall": deletes the program's own data and
// settings from its data folder and nothing else.
//
// The data folder may be one the user chose (any folder at all), so only the
// entries the program itself makes there are deleted: its settings folder,
// its sub-folders and its data files. The folder itself goes too when it is
// the program's own default folder and is empty afterwards. "/", the home
// folder and every folder above it are refused, as is a folder that shows no
// sign of the program (no settings folder, no database folder).
class DataFolderCleaner
{
public:
    enum Result {
        Removed,       // the program's entries are gone
        NothingThere,  // the folder does not exist
        Refused,       // not a folder the program may clean
        Incomplete,    // some entries could not be deleted
    };

    // `defaultFolder`: the folder the program makes for itself, which may go
    // as a whole; `home`: the user's home folder.
    DataFolderCleaner(const QString &folder, const QString &defaultFolder, const QString &home);

    bool mayClean() const;
    Result clean();
    // The entries clean() deleted, with native separators.
    const QStringList &removed() const { return m_removed; }

    // The entries of a data folder that belong to the program.
    static const QStringList &ownFolders();
    static const QStringList &ownFilePatterns();

private:
    bool note(const QFileInfo &entry, bool removed);

    QString m_folder;
    QString m_defaultFolder;
    QString m_home;
    QStringList m_removed;
};
