#pragma once

#include "metadatalistitem.h"

#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace BASS {

// An ordered list of metadata exclusion rules. Rules arrive from the network
// while streams play: each is checked and compiled once when it is added (a
// rule that is too long, empty, of an unknown type, an invalid regular
// expression or already in the list is not added), and matching only reads
// the compiled rules. Adding and matching may run on different threads.
class MetaDataExclusionList
{
public:
    // Longest rule text taken.
    static constexpr int MaxRuleLength = 512;

    MetaDataExclusionList() = default;
    MetaDataExclusionList(const MetaDataExclusionList &) = delete;
    MetaDataExclusionList &operator=(const MetaDataExclusionList &) = delete;

    // Adds a copy of the rule; false when it was not added.
    bool add(const MetaDataListItem &item);
    // Whether the text matches a rule; the first matching rule decides. An
    // empty text never matches.
    bool matches(const QString &text) const;
    int count() const;

    // The list of the whole program (never emptied).
    static MetaDataExclusionList &global();

private:
    enum Kind { KindContains, KindRegEx, KindChars, KindAbs };
    struct Rule
    {
        QSharedPointer<MetaDataListItem> item;
        Kind kind = KindContains;
        QRegularExpression expression;
    };
    static bool ruleMatches(const Rule &rule, const QString &text);

    mutable QReadWriteLock m_lock;
    QVector<Rule> m_rules;
};

} // namespace BASS
