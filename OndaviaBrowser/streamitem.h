#pragma once
// One station as the browser program hands it to the main program, and one
// row of the stream choice dialog.

#include <QMetaType>
#include <QString>
#include <QStringList>

struct StreamItem
{
    QStringList urls; // the chosen stream first
    QString title;
    QString genre;
    QString location;
    QString logo;

    // The station text: title, genre, location, logo and the addresses,
    // every field escaped ("%" as "%25", "|" as "%7C") and joined by "|".
    QString toText() const;
};

Q_DECLARE_METATYPE(StreamItem)
