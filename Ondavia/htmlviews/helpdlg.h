#pragma once

#include "basedialog.h"

#include <QString>

class AppWebBrowser;
class QLabel;
class QPushButton;

// A web page in a dialog: the online help by default, or any page handed
// in (a country's world-time page). "Translate" switches the page to a
// machine translation into the interface language and back.
class HelpDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    explicit HelpDlg(QWidget *parent = nullptr, const QString &address = QString());
    ~HelpDlg() override;

    QString address() const { return m_address; }
    bool isTranslated() const { return m_translated; }
    AppWebBrowser *helpView() const { return m_helpView; }

    // The translation page of an address into a language: the address goes
    // in as an encoded query value.
    static QString translationUrl(const QString &address, const QString &language);
    // The target language of a language file name: "es" for none or a
    // Spanish one, otherwise its first two letters in lower case.
    static QString languageCode(const QString &languageFile);

public slots:
    void slot_Translate();

private:
    void loadAddress(const QString &address);

    AppWebBrowser *m_helpView = nullptr;
    QLabel *m_lblHelp = nullptr;
    QPushButton *m_btTranslate = nullptr;
    QPushButton *m_btClose = nullptr;
    QString m_address;
    QString m_translateText;
    bool m_translated = false;
};
