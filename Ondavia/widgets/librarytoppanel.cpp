/*
 * Builds the library's top bar from its form and connects the back button to slot_Back, while
 * m_menuButtons takes over the search controls. slot_Search passes the trimmed text to
 * slot_SearchText, which hands it to the main window; without a main window nothing happens. On a
 * resize the children are shifted by the change since the last size, kept in m_size.
 */
#include "widgets/librarytoppanel.h"
#include "ui_librarytoppanel.h"

#include "settings/themestylesheet.h"

#include "core/mainwindowapi.h"

#include <QResizeEvent>

static void initResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(ondavia_icons);
    }
}

LibraryTopPanel::LibraryTopPanel(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LibraryTopPanel)
{
    initResources();
    ui->setupUi(this);
    applyStyleSheet(this);
    ui->btBack->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/Left.ico")));
    ui->btSearch->setIcon(QIcon(QStringLiteral(":/Vantrelo/Resources/search.ico")));
    // The form's own size is the base for the first resize.
    m_size = size();
    connect(ui->btBack, &QToolButton::clicked, this, &LibraryTopPanel::slot_Back);
    ui->teSearch->setAutoSearch(false);
    ui->teSearch->setStyleSheet(QStringLiteral("%1 {\n     border: 1px black;\n     border-radius: 4px;\n"
                                               "     padding: 0 2px;\n     background: white;\n    }")
                                    .arg(QStringLiteral("QFrame")));
    // The button's "Search by" menu, and the searches of Return and of a
    // click on the button.
    m_menuButtons.initSearchMenu(ui->btSearch, ui->teSearch);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
LibraryTopPanel::~LibraryTopPanel() = default;

void LibraryTopPanel::slot_Back()
{
    if (MainWindowApi *window = mainWindowApi())
        window->panelBack();
}

void LibraryTopPanel::slot_Search()
{
    slot_SearchText(ui->teSearch->lineEdit()->text().trimmed());
}

void LibraryTopPanel::slot_SearchText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (MainWindowApi *window = mainWindowApi())
        window->searchText(text);
}

void LibraryTopPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize now = event->size();
    // Growing from 400 to 460 wide gives 60: the box gets 60 wider and the search button moves 60
    // to the right. Shrinking gives a negative value.
    const int dw = now.width() - m_size.width();
    ui->teSearch->resize(ui->teSearch->width() + dw, ui->teSearch->height());
    ui->btSearch->move(ui->btSearch->x() + dw, ui->btSearch->y());
    ui->btSearch->resize(ui->btSearch->width(), now.height());
    ui->btBack->resize(ui->btBack->width(), now.height());
    m_size = now;
}
