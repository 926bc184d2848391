/*
 * Offers the search strip's widgets to the frame and runs the "Group by" menu itself. The menu is
 * fetched by slot_Init a second after construction, and eventFilter takes over left presses on
 * that button.
 */
#include "search/searchboxpanel.h"

#include "core/mainwindowapi.h"
#include "menurunner.h"
#include "widgets/tagslabel.h"
#include "ui_searchboxpanel.h"
#include "settings/themestylesheet.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

SearchBoxPanel::SearchBoxPanel(QWidget *parent)
    : QWidget(parent)
    , m_form(new Ui::SearchBoxPanel)
{
    m_form->setupUi(this);
    applyStyleSheet(this);
    m_form->btGroupBy->installEventFilter(this);
    // With this as context, the timer does not fire into a panel deleted within that second.
    QTimer::singleShot(1000, this, &SearchBoxPanel::slot_Init);
}

SearchBoxPanel::~SearchBoxPanel()
{
    // Frees only the structure of pointers; the widgets are children of the panel and go with it.
    delete m_form;
}

TagsLabelScroll *SearchBoxPanel::tagsScroll() const { return m_form->lblSearchTags; }
QPushButton *SearchBoxPanel::configureButton() const { return m_form->btConfigure; }
QPushButton *SearchBoxPanel::saveTagButton() const { return m_form->btSaveTag; }
QToolButton *SearchBoxPanel::groupByButton() const { return m_form->btGroupBy; }

void SearchBoxPanel::slot_Init()
{
    m_form->btGroupBy->setPopupMode(QToolButton::InstantPopup);
    // The window's "Group by" menu comes with its browse menus; until then
    // the button has none.
    if (MainWindowApi *window = mainWindowApi())
        m_form->btGroupBy->setMenu(window->searchGroupByMenu());
}

bool SearchBoxPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form->btGroupBy && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        QToolButton *button = m_form->btGroupBy;
        // Without a menu the press is swallowed, so the button does not react.
        if (!button->menu())
            return true;
        // The button does not see the press, so its pressed look is set by hand while the menu
        // runs.
        button->setDown(true);
        QT_EXT::execMenu(button->menu(), button->mapToGlobal(QPoint(0, button->height())));
        button->setDown(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
