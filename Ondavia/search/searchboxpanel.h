#pragma once

#include <QWidget>

namespace Ui {
class SearchBoxPanel;
}
class QPushButton;
class QToolButton;
class TagsLabelScroll;

// The strip above the results of the search-box frame: the saved-search
// tags label and the buttons "Configure", "Save Search" and "Group by".
// The frame wires the label and the first two buttons; a second after it
// is made, "Group by" gets the window's group-by menu for search results.
class SearchBoxPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SearchBoxPanel(QWidget *parent = nullptr);
    ~SearchBoxPanel() override;

    TagsLabelScroll *tagsScroll() const;
    QPushButton *configureButton() const;
    QPushButton *saveTagButton() const;
    QToolButton *groupByButton() const;

public slots:
    void slot_Init();

protected:
    // "Group by" shows its menu through the program's menu runner.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::SearchBoxPanel *m_form;
};
