#pragma once

#include "qtbassobject.h"

#include <QIcon>
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace BASS {

// A country, or a state of a country, with its flag. Copies share the state
// records (the list holds shared pointers) but have lists of their own.
class Country : public QT_BASS::Object
{
public:
    Country();
    Country(const Country &other);
    Country &operator=(const Country &other);
    ~Country() override;

    void assign(const Country &other);
    void clear();

    const QList<QSharedPointer<Country>> &states() const { return m_states; }
    // Appends a copy of the country, marked as a state.
    void addState(const Country &country);

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }
    bool isState() const { return m_isState; }
    const QIcon &flag() const { return m_flag; }
    QIcon &flag() { return m_flag; }
    void setFlag(const QIcon &flag) { m_flag = flag; }

    // Further values the countries file and the directory clients keep with
    // a country.
    const QString &text1() const { return m_text1; }
    void setText1(const QString &text) { m_text1 = text; }
    const QString &text2() const { return m_text2; }
    void setText2(const QString &text) { m_text2 = text; }
    int number1() const { return m_number1; }
    void setNumber1(int number) { m_number1 = number; }

private:
    QList<QSharedPointer<Country>> m_states;
    QString m_name;
    QString m_code;
    bool m_isState = false;
    QIcon m_flag;
    QString m_text1;
    QString m_text2;
    int m_number1 = 0;
    int m_number2 = 0;
};

} // namespace BASS
