// The table of live handles: 32-bit ids (never 0, never reused) mapped to
// the objects behind them. Lookups hand out shared references, so an object
// stays alive while a call works on it even when another thread frees it.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "audio/bass.h"

namespace ondaudio {

enum class HandleKind { Channel, Fx, Plugin, Encoder, WmaEncoder, Record, Other };

class HandleObject
{
public:
    virtual ~HandleObject() = default;
    virtual HandleKind kind() const = 0;
    DWORD handle() const { return m_handle; }

private:
    friend class HandleTable;
    DWORD m_handle = 0;
};

class HandleTable
{
public:
    static HandleTable &instance();

    // A fresh id that no table entry uses (for syncs and DSPs).
    DWORD newId();
    DWORD add(std::shared_ptr<HandleObject> object);
    std::shared_ptr<HandleObject> find(DWORD handle) const;
    template <typename T>
    std::shared_ptr<T> findAs(DWORD handle, HandleKind kind) const
    {
        auto object = find(handle);
        if (!object || object->kind() != kind)
            return nullptr;
        return std::static_pointer_cast<T>(object);
    }
    // Removes the entry and returns the object (null when it was not there).
    std::shared_ptr<HandleObject> remove(DWORD handle);
    std::vector<std::shared_ptr<HandleObject>> all(HandleKind kind) const;

private:
    mutable std::mutex m_lock;
    std::unordered_map<DWORD, std::shared_ptr<HandleObject>> m_objects;
    DWORD m_next = 0x10000;
};

} // namespace ondaudio
