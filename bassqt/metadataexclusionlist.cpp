/*
 * Decides whether stream metadata is to be ignored, by trying it against a list of rules in the
 * order they were added. A batch of rules passes through compile, which makes each one ready for
 * matching or refuses it, and is then appended under the write lock. Matching walks the same
 * vector under the read lock. The vector and the set of known keys change together, so the set
 * always mirrors the list.
 */
#include "metadataexclusionlist.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMetaExclusions, "ondavia.engine.metadata", QtInfoMsg)

namespace BASS {

bool MetaDataExclusionList::compile(const MetaDataListItem &item, Rule &rule)
{
    const QString &text = item.Text();
    const QString &type = item.Type();
    if (text.isEmpty() || text.size() > MaxRuleLength) {
        qCDebug(lcMetaExclusions) << "exclusion rule dropped: length" << text.size();
        return false;
    }

    if (type.isEmpty()) {
        rule.kind = KindContains;
    } else if (type == QLatin1String("RegEx")) {
        rule.kind = KindRegEx;
        rule.expression.setPattern(text);
        if (!rule.expression.isValid()) {
            qCDebug(lcMetaExclusions).noquote()
                << "exclusion rule dropped:" << rule.expression.errorString() << text;
            return false;
        }
        // Spends the preparation cost on the adding thread instead of on a later match.
        rule.expression.optimize();
    } else if (type == QLatin1String("Chars")) {
        rule.kind = KindChars;
    } else if (type == QLatin1String("Abs")) {
        rule.kind = KindAbs;
    } else {
        qCDebug(lcMetaExclusions).noquote() << "exclusion rule dropped: unknown type" << type.left(40);
        return false;
    }
    // Copies of a Rule share this one item, so appending a rule to the batch and then to the list
    // copies no QObject.
    rule.item = QSharedPointer<MetaDataListItem>::create(text, type);
    return true;
}

bool MetaDataExclusionList::add(const MetaDataListItem &item)
{
    return add(QVector<MetaDataListItem>{item}) == 1;
}

int MetaDataExclusionList::add(const QVector<MetaDataListItem> &items)
{
    // The rules are checked and compiled under the read lock, so the
    // metadata callback goes on matching meanwhile; the write lock is held
    // only to append them.
    QVector<Rule> fresh;
    QSet<Key> seen;
    int dropped = 0;
    {
        QReadLocker locker(&m_lock);
        // With 4998 rules in the list the room is 2, and a third new rule of the batch is counted
        // as dropped.
        const int room = MaxRules - m_rules.size();
        for (const MetaDataListItem &item : items) {
            const Key key(item.Text(), item.Type());
            // The type is part of the key: the same text as "Abs" and with an empty type makes two
            // rules.
            if (m_known.contains(key) || seen.contains(key))
                continue;
            if (fresh.size() >= room) {
                ++dropped;
                continue;
            }
            // A rule is looked at once, whether it is taken or not.
            seen.insert(key);
            Rule rule;
            if (compile(item, rule))
                fresh.append(rule);
        }
    }
    if (dropped > 0)
        qCWarning(lcMetaExclusions) << "exclusion list full at" << MaxRules << "rules:" << dropped << "dropped";
    if (fresh.isEmpty())
        return 0;

    QWriteLocker locker(&m_lock);
    int added = 0;
    for (const Rule &rule : qAsConst(fresh)) {
        // The read lock was released before the write lock was taken, so another thread may have
        // added rules in between. Room and duplicates are therefore checked again here.
        if (m_rules.size() >= MaxRules)
            break;
        const Key key(rule.item->Text(), rule.item->Type());
        if (m_known.contains(key))
            continue;
        m_known.insert(key);
        m_rules.append(rule);
        ++added;
    }
    return added;
}

bool MetaDataExclusionList::ruleMatches(const Rule &rule, const QString &text)
{
    const QString &ruleText = rule.item->Text();
    switch (rule.kind) {
    case KindContains:
        return text.contains(ruleText, Qt::CaseInsensitive);
    case KindRegEx:
        return rule.expression.match(text).hasMatch();
    case KindChars:
        // Case counts here and for KindAbs, unlike KindContains: the characters "xY" match "Yes"
        // but not "yes".
        for (const QChar c : ruleText)
            if (text.contains(c))
                return true;
        return false;
    case KindAbs:
        return text == ruleText;
    }
    return false;
}

bool MetaDataExclusionList::matches(const QString &text) const
{
    if (text.isEmpty())
        return false;
    QReadLocker locker(&m_lock);
    for (const Rule &rule : m_rules)
        if (ruleMatches(rule, text))
            return true;
    return false;
}

int MetaDataExclusionList::count() const
{
    QReadLocker locker(&m_lock);
    return m_rules.size();
}

MetaDataExclusionList &MetaDataExclusionList::global()
{
    // Built on the first call, which C++ makes thread-safe; all callers share its rules and lock.
    static MetaDataExclusionList list;
    return list;
}

} // namespace BASS
