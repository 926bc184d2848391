/*
 * Decides whether a query asks for nothing; a text of blanks still counts as asking.
 */
#include "searchquery.h"

bool SearchQuery::isEmpty() const
{
    return country.isEmpty() && countryState.isEmpty() && genre.isEmpty() && tags.isEmpty()
        && network.isEmpty() && streamType == 0 && bitrate == 0 && metadata == 0;
}
