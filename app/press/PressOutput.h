#pragma once

#include <QtGlobal>

namespace tintor
{

// What the console, the run supervision and the configuration screen send to the press
// control. The evaluation calls SendPressRecord once per evaluated production patch when "Print
// System Connected" and "Densities Only" are ticked and the density lies between 0 and 299
// hundredths.
class PressOutput
{
public:
    virtual ~PressOutput() = default;

    // One evaluated patch: densities and the difference in hundredths.
    virtual void SendPressRecord(
        int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour)
        = 0;
    // A job starts: the receiver empties its stored values.
    virtual void SendClear() = 0;
    // Keep-alive and link test.
    virtual void SendRefresh() = 0;
};

} // namespace tintor
