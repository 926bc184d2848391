#pragma once

#include "labelclick.h"

#include <QPointer>

class AppStream;

// The flag of the playing station's country: its tool tip names the
// country, and a left click offers stations from the place, an encyclopedia
// article on the country (or a web search for the place) and the weather.
class FlagLabel : public LabelClick
{
    Q_OBJECT
public:
    explicit FlagLabel(QWidget *parent = nullptr);

    void setStream(AppStream *stream);
    AppStream *stream() const { return m_stream; }
    // The picture and text only: stream, links and texts stay.
    void clear() { LabelClick::clear(); }

    QString infoLink() const { return m_infoLink; }
    QString stationSearchText() const { return m_searchText; }
    QString country() const { return m_country; }

    // The two-letter code of the interface language ("en" without a
    // language file; "Sp..." is "es", "Po..." is "pl").
    static QString languageCode(const QString &langFile);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<AppStream> m_stream;
    QString m_infoLink;
    QString m_searchText;
    QString m_country;
};
