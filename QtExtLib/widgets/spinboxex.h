#pragma once

#include <QSpinBox>

namespace QT_EXT {

// A spin box that speaks its value while spoken feedback is on and can end
// editing with Enter.
class SpinBoxEx : public QSpinBox
{
    Q_OBJECT
public:
    explicit SpinBoxEx(QWidget *parent = nullptr);

    void setEnterFinishesEditing(bool on) { enterFinishesEditing = on; }
    bool isEnterFinishesEditing() const { return enterFinishesEditing; }

signals:
    void signal_editingFinished();

public slots:
    void slot_valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool enterFinishesEditing = false;
};

} // namespace QT_EXT
