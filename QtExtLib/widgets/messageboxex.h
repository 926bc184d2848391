#pragma once

#include <QMessageBox>

namespace QT_EXT {

// The message box of the program's message functions. With announce on, one
// second after it is shown the box puts its text into the title and into the
// tooltip of its default button, so that a screen reader reads it.
class MessageBoxEx : public QMessageBox
{
    Q_OBJECT
public:
    explicit MessageBoxEx(QWidget *parent = nullptr, bool announce = false);

    void setAnnounce(bool on) { announce = on; }
    bool isAnnounce() const { return announce; }

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void slot_showEvent();

private:
    bool announce;
};

} // namespace QT_EXT
