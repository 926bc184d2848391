/*
 * Collects tasks, separators, known categories and destinations in memory between a begin and an
 * end. Each Add method calls BeginList itself, so giving an id through SetAppID is the one step
 * that must come first. Commit and abort both end by emptying the collections, and the destructor
 * picks one of the two.
 */
#include "jumplist.h"
#include "logcategories.h"

#include <QDebug>

namespace QT_EXT {

JumpList::JumpList(bool commitOnDestruction) : m_commitOnDestruction(commitOnDestruction) {}

JumpList::~JumpList()
{
    if (m_begun && !m_commitOnDestruction)
        qCDebug(lcDesktop, "Jump list is being destroyed without a call on JumpList::CommitList.");
    if (m_commitOnDestruction)
        CommitList();
    else
        AbortList();
}

void JumpList::SetAppID(const QString &appId)
{
    if (m_begun)
        qCDebug(lcDesktop, "Jump list has been initialized, therefore AppID setting has no effect.");
    m_appId = appId;
}

bool JumpList::BeginList()
{
    if (m_begun)
        return true;
    if (m_appId.isEmpty())
        return false;
    m_begun = true;
    m_minSlots = 10;
    return true;
}

bool JumpList::AddKnownCategory(int category)
{
    if (!BeginList())
        return false;
    m_knownCategories << category;
    return true;
}

bool JumpList::AddTask(const QString &path, const QString &arguments, const QString &title,
                       const QString &iconPath, int iconIndex)
{
    if (!BeginList())
        return false;
    Task task;
    task.path = path;
    task.arguments = arguments;
    task.title = title;
    task.iconPath = iconPath;
    task.iconIndex = iconIndex;
    m_tasks << task;
    return true;
}

bool JumpList::AddSeparator()
{
    if (!BeginList())
        return false;
    Task task;
    task.separator = true;
    m_tasks << task;
    return true;
}

bool JumpList::AddDestination(const QString &category, const QString &path)
{
    if (!BeginList())
        return false;
    // Looking up the category creates it when it is new. A path already in it is not added twice,
    // yet the call still returns true.
    QStringList &items = m_categories[category];
    if (!items.contains(path))
        items << path;
    return true;
}

bool JumpList::CommitList()
{
    if (!BeginList())
        return true;
    AbortList();
    // Cleared so that the destructor does not commit a second time; a list begun after this is
    // dropped with the debug message.
    m_commitOnDestruction = false;
    return true;
}

void JumpList::AbortList()
{
    m_tasks.clear();
    m_categories.clear();
    m_knownCategories.clear();
    m_begun = false;
}

} // namespace QT_EXT
