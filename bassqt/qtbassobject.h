#pragma once

namespace QT_BASS {

// Common polymorphic base of the directory records and of the browser's tree
// items, so that a row can hold any of them behind one pointer. The loaded
// flag tells a tree row that its children were already requested; copying a
// record never copies it.
class Object
{
public:
    Object() = default;
    Object(const Object &) {}
    Object &operator=(const Object &) { return *this; }
    virtual ~Object() = default;

    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }

private:
    bool m_loaded = false;
};

} // namespace QT_BASS
