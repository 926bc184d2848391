/*
 * Keeps a search line's fixed layout in step with the panel's width by hand instead of through a
 * layout. resizeEvent applies the change since the previous event, so lastSize has to hold the
 * size the children were last fitted to. The button and Enter both end in slot_Search, which emits
 * the text.
 */
#include "search/searchpanel.h"

#include "ui_searchpanel.h"

#include <QResizeEvent>

namespace {

const char *const kPanelSheet =
    "QLineEdit {\n"
    "    border: 2px solid blue;\n"
    "    border-radius: 6px;\n"
    "    padding: 0 8px;\n"
    "    background: white;\n"
    "}\n"
    "QPushButton {\n"
    "    background-color: lightgray;\n"
    "    border: 2px outset beige;\n"
    "    border-radius: 4px;\n"
    "    padding: 2px;\n"
    "}";

} // namespace

SearchPanel::SearchPanel(QWidget *parent)
    : QWidget(parent)
    , m_form(new Ui::SearchPanel)
{
    m_form->setupUi(this);
    connect(m_form->btSearch, &QPushButton::clicked, this, &SearchPanel::slot_Search);
    connect(m_form->teSearch, &QLineEdit::returnPressed, this, &SearchPanel::slot_Search);
    m_form->lblStatus->clear();
    setStyleSheet(QString::fromLatin1(kPanelSheet));
    // Taken after setupUi, since the first resize is measured from here.
    lastSize = size();
    m_form->btSearch->setEnabled(true);
}

SearchPanel::~SearchPanel()
{
    // Frees only the structure of pointers; the widgets are children of the panel.
    delete m_form;
}

void SearchPanel::setStatusText(const QString &text)
{
    m_form->lblStatus->setText(text);
}

QFrame *SearchPanel::lineBottom() const { return m_form->lineBottom; }
QLineEdit *SearchPanel::searchEdit() const { return m_form->teSearch; }
QPushButton *SearchPanel::searchButton() const { return m_form->btSearch; }
QLabel *SearchPanel::statusLabel() const { return m_form->lblStatus; }

void SearchPanel::slot_Search()
{
    // Gives the focus back after a click on the button, so typing can go on.
    m_form->teSearch->setFocus();
    emit signal_searchPressed(m_form->teSearch->text());
}

void SearchPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // From 400 to 460 wide, dw is 60: three widgets grow by 60 and the button moves right by 60.
    // Shrinking gives a negative dw.
    const int dw = event->size().width() - lastSize.width();
    if (dw != 0) {
        for (QWidget *widget : {static_cast<QWidget *>(m_form->lineBottom), static_cast<QWidget *>(m_form->teSearch),
                                static_cast<QWidget *>(m_form->lblStatus)})
            widget->resize(widget->width() + dw, widget->height());
        m_form->btSearch->move(m_form->btSearch->x() + dw, m_form->btSearch->y());
    }
    lastSize = event->size();
}
