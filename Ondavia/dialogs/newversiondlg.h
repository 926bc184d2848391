#pragma once
// Tells of a newer version: saves its package (checked against the
// ".sha256" file beside it, never started), opens the product page, or
// nothing.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class NewVersionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit NewVersionDlg(QWidget *parent = nullptr);

    void setInfo(const QString &version, const QString &info);
    QString version() const { return m_version; }

    // The package's address on the makers' site (the portable one for a
    // portable copy); empty while no site is configured.
    static QString packageUrl();
    // The SHA-256 a ".sha256" file gives (its first word), lower case;
    // empty when it holds none.
    static QString checksumFromText(const QString &text);
    static QString fileChecksum(const QString &path);
    // Opens only http and https addresses of the notes.
    static bool openNotesLink(const QString &link);

public slots:
    void slot_Download();
    void slot_Website();
    void slot_Cancel();

private:
    bool verifyPackage(const QString &url, const QString &path);

    QString m_version;
    QLabel *lblInfo = nullptr;
    QPushButton *btWebsite = nullptr;
    QPushButton *btDownload = nullptr;
    QPushButton *btCancel = nullptr;
};
