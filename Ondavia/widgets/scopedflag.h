#pragma once

// Marks a busy flag for the length of a scope: the constructor writes the
// value through the pointer, the destructor writes its opposite, on every
// way out of the scope (early returns and exceptions alike).
//
//     {
//         ScopedFlag filling(&m_filling, true);
//         ...                 // m_filling is true here
//     }                       // and false again here
class ScopedFlag
{
public:
    ScopedFlag(bool *flag, bool value)
        : m_flag(flag)
        , m_value(value)
    {
        if (m_flag)
            *m_flag = value;
    }
    ~ScopedFlag()
    {
        if (m_flag)
            *m_flag = !m_value;
    }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool *m_flag;
    bool m_value;
};
