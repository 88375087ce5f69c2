#pragma once

namespace tintor
{

// The signal lamp as the alarms switch it: tower 1, lights by mask (0x01 OK, 0x02 pre-alarm,
// 0x04 alarm) and the acoustic signal at position 4. Implemented by the lamp driver; with no
// library or no tower lampAvailable() is false and no other call is made.
class AlarmLampSwitch
{
public:
    virtual ~AlarmLampSwitch() = default;
    virtual bool lampAvailable() const = 0;
    virtual void SetIOStatus(int device, int mask) = 0;
    virtual void SetSingleIO(int device, int position, int state) = 0;
};

} // namespace tintor
