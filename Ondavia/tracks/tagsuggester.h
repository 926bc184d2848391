#pragma once

#include "suggestor.h"

// Completions of a typed tag: Last.fm's tags matching the text.
class tagSuggester : public QT_EXT::Suggestor
{
    Q_OBJECT
public:
    explicit tagSuggester(QObject *parent = nullptr);

    // Sends nothing while the Last.fm service is not configured.
    void request(const QString &text) override;

    // The tag.search request of the text (empty while the Last.fm service
    // is not configured).
    QString requestUrl(const QString &text) override;
    // Appends the text of every "name" element, in document order.
    void parseSuggestions(QStringList &list, const QByteArray &data) override;
};
