#pragma once

#include "suggestor.h"

// Artist names for the artist box while the user types: the recommendation
// service's artist suggestions (nothing is sent while it is not set up).
class ArtistSugguster : public QT_EXT::Suggestor
{
    Q_OBJECT
public:
    explicit ArtistSugguster(QObject *parent = nullptr);

    void request(const QString &text) override;
    QString requestUrl(const QString &text) override;
    // Every "name" element's text, in document order, up to an XML error.
    void parseSuggestions(QStringList &list, const QByteArray &data) override;
};
