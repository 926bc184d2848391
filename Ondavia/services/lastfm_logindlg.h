#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui { class LastFM_LoginDlgClass; }

// The Last.fm login: user name, password and whether to keep it. The
// dialog only collects them; the caller makes the password's digest and
// stores it (AppSettings::SetLastFMLogin keeps it in the key store).
class LastFM_LoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit LastFM_LoginDlg(QWidget *parent = nullptr);
    ~LastFM_LoginDlg() override;

    QString userName() const;
    void setUserName(const QString &name);
    QString password() const;
    void setPassword(const QString &password);
    bool savePassword() const;

public slots:
    void slot_Accept();
    void slot_Reject();

private:
    std::unique_ptr<Ui::LastFM_LoginDlgClass> ui;
};
