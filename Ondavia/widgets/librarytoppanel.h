#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "widgets/menubuttons.h"

#include <memory>

namespace Ui { class LibraryTopPanel; }

// The bar above the library's tabs: a back button, a search box and a search
// button. The button's "Search by" menu chooses the kind of search or
// searches a country, genre or network at once; Return in the box and a
// click on the button hand the box's text with the chosen kind to the main
// window. The back button goes back to the browser panel shown before.
class LibraryTopPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryTopPanel(QWidget *parent = nullptr);
    ~LibraryTopPanel() override;

    Ui::LibraryTopPanel *form() const { return ui.get(); }
    MenuButtons &menuButtons() { return m_menuButtons; }

public slots:
    void slot_Back();
    // The box's text, trimmed.
    void slot_Search();
    // Nothing for an empty text.
    void slot_SearchText(const QString &text);

protected:
    // The box takes up a change of width, the search button moves with its
    // right end, both buttons take the height.
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::LibraryTopPanel> ui;
    QSize m_size;
    MenuButtons m_menuButtons;
};
