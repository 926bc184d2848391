#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace QT_EXT {

// The list of tasks and recent destinations that a taskbar shows for a
// program. This desktop has no such list: the object keeps what it is given
// and a commit simply forgets it, so callers behave the same everywhere.
class JumpList
{
public:
    struct Task
    {
        QString path;
        QString arguments;
        QString title;
        QString iconPath;
        int iconIndex = 0;
        bool separator = false;
    };

    explicit JumpList(bool commitOnDestruction = false);
    ~JumpList();

    JumpList(const JumpList &) = delete;
    JumpList &operator=(const JumpList &) = delete;

    void SetAppID(const QString &appId);
    QString appId() const { return m_appId; }

    // Begins a list; fails without an application id.
    bool BeginList();
    bool isBegun() const { return m_begun; }
    int MinSlots() const { return m_minSlots; }

    bool AddKnownCategory(int category);
    bool AddTask(const QString &path, const QString &arguments, const QString &title,
                 const QString &iconPath, int iconIndex);
    bool AddSeparator();
    bool AddDestination(const QString &category, const QString &path);

    QList<Task> tasks() const { return m_tasks; }
    QStringList destinations(const QString &category) const { return m_categories.value(category); }

    // Ends the list; true unless the commit itself fails (it cannot here).
    bool CommitList();
    void AbortList();

private:
    QString m_appId;
    bool m_begun = false;
    bool m_commitOnDestruction = false;
    int m_minSlots = 0;
    QList<Task> m_tasks;
    QMap<QString, QStringList> m_categories;
    QList<int> m_knownCategories;
};

} // namespace QT_EXT
