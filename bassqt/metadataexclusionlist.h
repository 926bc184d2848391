#pragma once

#include "metadatalistitem.h"

#include <QPair>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>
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
    // The station service's list is a few hundred short patterns; a reply
    // far past that is broken or hostile. Every title is matched against
    // every rule, so the list is bounded: rule texts of at most 256
    // characters, at most 5000 rules (later ones are dropped).
    static constexpr int MaxRuleLength = 256;
    static constexpr int MaxRules = 5000;

    MetaDataExclusionList() = default;
    MetaDataExclusionList(const MetaDataExclusionList &) = delete;
    MetaDataExclusionList &operator=(const MetaDataExclusionList &) = delete;

    // Adds a copy of the rule; false when it was not added.
    bool add(const MetaDataListItem &item);
    // Adds copies of the rules of one reply in their order, in one pass;
    // the number added.
    int add(const QVector<MetaDataListItem> &items);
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
    using Key = QPair<QString, QString>; // text, type
    static bool compile(const MetaDataListItem &item, Rule &rule);
    static bool ruleMatches(const Rule &rule, const QString &text);

    mutable QReadWriteLock m_lock;
    QVector<Rule> m_rules;
    QSet<Key> m_known; // the rules of m_rules, for the duplicate check
};

} // namespace BASS
