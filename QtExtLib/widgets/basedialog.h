#pragma once

#include "buttonutils.h"

#include <QDialog>
#include <QList>

class QAbstractButton;
class QDialogButtonBox;

namespace QT_EXT {

// Base of every dialog: remembers its geometry in the application settings
// (key "Window<objectName>"), routes the button box through canAccept() /
// canReject(), and gives check buttons one click hook and unique mnemonics.
class BaseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BaseDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    virtual void onSaveSize();
    virtual void setCheckButtons(const QList<QAbstractButton *> &buttons);
    virtual void onCheckClicked(QObject *button);
    virtual void addEllipsis(QAbstractButton *button);
    virtual void setAccessibleText(QWidget *widget, const QString &text);
    virtual void setButtonBox(QDialogButtonBox *box, QWidget *focusWidget);
    virtual bool canAccept();
    virtual bool canReject();

    void restoreSize();
    void setRememberSize(bool remember);

    bool isRememberSize() const { return rememberSize; }
    bool isSavePending() const { return savePending; }
    // The settings key under which this dialog's geometry is stored.
    QString geometryKey() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

protected slots:
    void slot_Accepted();
    void slot_Rejected();
    void slot_checkClicked();
    void slot_saveSize();

protected:
    bool rememberSize = true;
    bool savePending = false;
    ButtonUtils buttonUtils;
    QDialogButtonBox *buttonBox = nullptr;
};

} // namespace QT_EXT
