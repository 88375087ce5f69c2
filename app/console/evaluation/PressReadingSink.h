#pragma once

#include <cstdint>

namespace tintor
{

// The press output as a production reading feeds it. Implemented by the press interface; called
// only while "Print System Connected" is ticked and the density lies between 0 and 299.
class PressReadingSink
{
public:
    virtual ~PressReadingSink() = default;
    // Only with "Densities Only" ticked: the result record of the reading (unit, head, patch,
    // density and difference in hundredths, the head's repeat counter, display colour).
    virtual void SendPressRecord(
        int unit, int head, int field, int density, int deviation, int counter, uint32_t colour)
        = 0;
    // When the serial output's "Active" box is ticked while its port is not connected, the press
    // link picture shows the link without connection (ImgPrint instead of ImgPrintCon).
    virtual void checkSerialLink() = 0;
};

} // namespace tintor
