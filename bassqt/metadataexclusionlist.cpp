#include "metadataexclusionlist.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMetaExclusions, "ondavia.engine.metadata")

namespace BASS {

bool MetaDataExclusionList::add(const MetaDataListItem &item)
{
    const QString &text = item.Text();
    const QString &type = item.Type();
    if (text.isEmpty() || text.size() > MaxRuleLength) {
        qCDebug(lcMetaExclusions) << "exclusion rule dropped: length" << text.size();
        return false;
    }

    Rule rule;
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
        rule.expression.optimize();
    } else if (type == QLatin1String("Chars")) {
        rule.kind = KindChars;
    } else if (type == QLatin1String("Abs")) {
        rule.kind = KindAbs;
    } else {
        qCDebug(lcMetaExclusions).noquote() << "exclusion rule dropped: unknown type" << type.left(40);
        return false;
    }

    QWriteLocker locker(&m_lock);
    for (const Rule &known : qAsConst(m_rules))
        if (*known.item == item)
            return false;
    rule.item = QSharedPointer<MetaDataListItem>::create(text, type);
    m_rules.append(rule);
    return true;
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
    static MetaDataExclusionList list;
    return list;
}

} // namespace BASS
