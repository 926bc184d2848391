/*
 * Saves the page index on destruction, passes font changes down to the pages and redirects key
 * presses to the main window object.
 */
#include "widgets/favoritestabwidget.h"

#include "core/mainwindowpointer.h"
#include "settings/appsettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

FavoritesTabWidget::FavoritesTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &FavoritesTabWidget::slot_currentChanged);
}

FavoritesTabWidget::~FavoritesTabWidget()
{
    // The base class is still whole here, so the index can be read; without pages it is -1.
    AppSettings::instance().SetFavsView(currentIndex());
}

void FavoritesTabWidget::slot_currentChanged(int index)
{
    Q_UNUSED(index)
}

void FavoritesTabWidget::changeEvent(QEvent *event)
{
    QTabWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    for (int i = 0; i < count(); ++i) {
        if (QWidget *page = widget(i))
            page->setFont(font());
    }
}

void FavoritesTabWidget::keyPressEvent(QKeyEvent *event)
{
    QObject *window = mainWindowObject();
    // Sending the event to this same widget would call this method again without end.
    if (!window || window == this) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    QCoreApplication::sendEvent(window, event);
    // Handed over: it does not travel up to the window a second time.
    event->accept();
}
