#include "settings/countryapp.h"

namespace NS_COUNTRIES {

CountryApp::CountryApp() = default;

CountryApp::~CountryApp() = default;

void CountryApp::resetStates()
{
    m_hasStateTables = true;
    m_statesByName.clear();
    m_statesByCode.clear();
}

void CountryApp::addState(const QString &code, const QString &name)
{
    if (!m_hasStateTables)
        resetStates();
    // A state replaced under its name must not stay reachable by its old code.
    const auto old = m_statesByName.constFind(name);
    if (old != m_statesByName.constEnd() && old->code != code) {
        const auto byCode = m_statesByCode.find(old->code);
        if (byCode != m_statesByCode.end() && byCode->name == name)
            m_statesByCode.erase(byCode);
    }
    const CountryState state{code, name};
    m_statesByName.insert(name, state);
    m_statesByCode.insert(code, state);
}

} // namespace NS_COUNTRIES
