/*
 * Maps strip numbers to and from 1-based positions in the loaded strip table, reading the table on
 * every call; a number lookup scans in order and takes the first match.
 */
#include "StripNumbering.h"

#include "StripTables.h"

namespace tintor
{

int StripTableNumbering::stripNumber(int position) const
{
    const TStrip *strip = tables_.strip(position);
    return strip ? int(strip->stripNo) : 0;
}

int StripTableNumbering::stripPosition(int stripNo) const
{
    for (int s = 1; s <= tables_.stripCount(); ++s)
        if (tables_.strip(s)->stripNo == stripNo)
            return s;
    return 0;
}

} // namespace tintor
