#pragma once

#include <QtGlobal>

namespace tintor
{

// The press output as a production reading feeds it. Implemented by the press interface; called
// only while "Print System Connected" is ticked and the density lies between 0 and 299.
class PressReadingSink
{
public:
    virtual ~PressReadingSink() = default;
    // Only with "Densities Only" ticked: the result record of the reading, as the press output
    // sends it (ink, head, patch, density and difference in hundredths, the sheet, that is the
    // head's repeat counter, and the display colour).
    virtual void SendPressRecord(
        int ink, int head, int patch, int density, int difference, qint64 sheet, qint64 colour)
        = 0;
    // When the serial output's "Active" box is ticked while its port is not connected, the press
    // link picture shows the link without connection (ImgPrint instead of ImgPrintCon).
    virtual void checkSerialLink() = 0;
};

} // namespace tintor
