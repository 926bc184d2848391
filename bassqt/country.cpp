/*
 * Copies, clears and extends a country record. Copy constructor and assignment both go through
 * assign(), so a new field has to be added there and in clear().
 */
#include "country.h"

namespace BASS {

Country::Country() = default;

Country::Country(const Country &other)
    : QT_BASS::Object()
{
    assign(other);
}

Country &Country::operator=(const Country &other)
{
    if (&other != this)
        assign(other);
    return *this;
}

Country::~Country() = default;

void Country::assign(const Country &other)
{
    if (&other == this)
        return;
    m_name = other.m_name;
    m_code = other.m_code;
    m_text2 = other.m_text2;
    m_number1 = other.m_number1;
    m_number2 = other.m_number2;
    m_isState = other.m_isState;
    m_text1 = other.m_text1;
    m_flag = other.m_flag;
    m_states = other.m_states;
}

void Country::clear()
{
    // Empties only this object's list; copies keep theirs, and the shared states live on there.
    m_states.clear();
    m_name = QString();
    m_code = QString();
    m_isState = false;
    m_flag = QIcon();
    m_text1 = QString();
    m_text2 = QString();
    m_number1 = 0;
    m_number2 = 0;
}

void Country::addState(const Country &country)
{
    auto state = QSharedPointer<Country>::create(country);
    // Marks the new copy, so the caller's country stays unchanged.
    state->m_isState = true;
    m_states.append(state);
}

} // namespace BASS
