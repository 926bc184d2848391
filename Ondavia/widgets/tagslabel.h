#pragma once

#include "settings/searchhistory.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QString>

class QScrollArea;
class QWheelEvent;

// A one-line label of saved texts (tags, artist names, search words), each a
// link, behind a small arrow link; a right click picks a text, clears the
// list or opens the Tags dialog. The list lives in the settings under the
// label's object name (none for a label without one).
//
// A link is linkBase() + object name + "_" + either "menu" (the arrow) or
// the tag percent-encoded; owners read it back with linkTarget().
class TagsLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TagsLabel(QWidget *parent = nullptr);
    ~TagsLabel() override;

    // The fixed start of every link of a tags label (it holds no "_").
    static QString linkBase();
    // What a link points at: "menu" for the arrow, else the tag's text
    // (decoded); empty for a link that is not a tags label's.
    static QString linkTarget(const QString &link);

    void loadTags();
    void saveTags();
    void addTag(const QString &text);
    void clearTags();
    SavedSearchList tags() const { return m_tags; }

    void setMaxTags(int count) { m_maxTags = count; }
    int maxTags() const { return m_maxTags; }
    void setMenuEnabled(bool on) { m_menuEnabled = on; }
    void setScrollArea(QScrollArea *area) { m_scrollArea = area; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    void configure();
    void showMenu();
    // The label's text and tooltip from any list of entries.
    void setTagsHtml(const SavedSearchList &list, const QString &tooltip, bool withTooltip);
    void rebuild();

signals:
    void signal_itemSelected(QString text);
    void signal_itemDeleted(QString text);

public slots:
    void slot_customContextMenuRequested(const QPoint &pos);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QString linkTo(const QString &target) const;

    SavedSearchList m_tags;
    int m_maxTags = 25;
    bool m_menuEnabled = true;
    QPointer<QScrollArea> m_scrollArea;
};

// The strip of fixed height that holds one TagsLabel.
class TagsLabelScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit TagsLabelScroll(QWidget *parent = nullptr);
    TagsLabel *label() const { return m_label; }

private:
    TagsLabel *m_label = nullptr;
};
