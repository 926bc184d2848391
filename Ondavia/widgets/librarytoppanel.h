#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui { class LibraryTopPanel; }

// The bar above the library's tabs: a back button, a search box and a search
// button. Return in the box and a click on the button search the stations
// for the box's text (through the main window); the back button goes back to
// the browser panel shown before.
class LibraryTopPanel : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryTopPanel(QWidget *parent = nullptr);
    ~LibraryTopPanel() override;

    Ui::LibraryTopPanel *form() const { return ui.get(); }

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
};
