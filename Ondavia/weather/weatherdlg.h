#pragma once

#include <QDialog>

class QGridLayout;
class WeatherBrowserPage;

// "Weather (<place>)": the weather page of one country or city. The page
// starts its look-up at once and fills itself when the service answers; a
// look-up that ends after the window closed goes nowhere.
class WeatherDlg : public QDialog
{
    Q_OBJECT
public:
    explicit WeatherDlg(const QString &name, QWidget *parent = nullptr);
    ~WeatherDlg() override;

    WeatherBrowserPage *page() const { return m_page; }

private:
    QGridLayout *m_layout = nullptr;
    WeatherBrowserPage *m_page = nullptr;
};
