#pragma once

#include "browser/treebaseframe.h"

class QLabel;

// The page of a browser category whose own page is not part of the program
// yet: its title as the header and one line saying what it will hold.
class CategoryPlaceholder : public TreeBaseFrame
{
    Q_OBJECT
public:
    CategoryPlaceholder(const QString &title, const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_label = nullptr;
};
