/*
 * Hands out ids and keeps shared ownership of the objects filed under them, with one mutex over
 * both the counter and the map.
 */
#include "audio/handletable.h"

namespace ondaudio {

HandleTable &HandleTable::instance()
{
    // Never destroyed: the layer's threads may still run at exit.
    static HandleTable *table = new HandleTable;
    return *table;
}

DWORD HandleTable::newId()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // At the top the counter wraps to 0x10000, so 0 and 0xFFFFFFFF are not given out, and ids
    // still in the map are skipped.
    do {
        ++m_next;
        if (m_next == 0 || m_next == 0xFFFFFFFFu)
            m_next = 0x10000;
    } while (m_objects.count(m_next));
    return m_next;
}

DWORD HandleTable::add(std::shared_ptr<HandleObject> object)
{
    // newId takes the same non-recursive mutex, so it has to finish before the lock below.
    DWORD id = newId();
    std::lock_guard<std::mutex> lock(m_lock);
    object->m_handle = id;
    m_objects.emplace(id, std::move(object));
    return id;
}

std::shared_ptr<HandleObject> HandleTable::find(DWORD handle) const
{
    if (handle == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
}

std::shared_ptr<HandleObject> HandleTable::remove(DWORD handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return nullptr;
    auto object = std::move(it->second);
    m_objects.erase(it);
    // The table's reference moves to the caller, so dropping the last one runs the destructor
    // outside the lock.
    return object;
}

std::vector<std::shared_ptr<HandleObject>> HandleTable::all(HandleKind kind) const
{
    std::vector<std::shared_ptr<HandleObject>> out;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &entry : m_objects)
        if (entry.second->kind() == kind)
            out.push_back(entry.second);
    return out;
}

} // namespace ondaudio
