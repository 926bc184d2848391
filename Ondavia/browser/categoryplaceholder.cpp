/*
 * Builds a framed page from a title and one centred, word-wrapped message.
 */
#include "browser/categoryplaceholder.h"

#include <QLabel>

CategoryPlaceholder::CategoryPlaceholder(const QString &title, const QString &text, QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setObjectName(QStringLiteral("CategoryPlaceholder"));
    setHeaderText(title);
    m_label = new QLabel(this);
    // Plain text keeps markup characters in the message visible instead of being interpreted.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    setMainWidget(m_label);
}

QString CategoryPlaceholder::text() const
{
    return m_label->text();
}
