#pragma once

#include "HeadCommands.h"
#include "StripTables.h"

#include <optional>

namespace tintor
{

class HeadProtocol;
class MeasurementModel;

// ArmHead: turns a strip's trigger definition into the arm command of a head, and the special
// full-width trigger 101 into its own.
class HeadArming
{
public:
    HeadArming(HeadProtocol &protocol, MeasurementModel &model)
        : protocol_(protocol)
        , model_(model)
    {
    }

    // Configuration at the moment of arming.
    bool rawDensity = false; // the configuration's "Raw density" (setting Absolute = 1)
    int repeatLength = 0; // the recipe's repeat length, 0.1 mm

    // Number of triggers of a strip (trigger fields that are set).
    static int TriggerCount(const StripTables &tables, int strip);
    // Index (0 to 4) of the strip's last listed trigger field; -1 when it lists none. Arming
    // walks every index up to it, skipping the empty fields between.
    static int LastTriggerIndex(const StripTables &tables, int strip);
    // Only the arming of a strip's last trigger stops the head first.
    static bool SuppressStopFor(const StripTables &tables, int strip, int triggerIndex);
    // The arm command's fields for trigger index t of a strip (1-based entry of the strip table);
    // nothing when the strip or its trigger is not defined. patchCountOverride (above 0) replaces
    // the definition's patch count when the strip has fewer than two triggers (the strip scan).
    static std::optional<ArmFields> ArmFieldsFor(const StripTables &tables, int head, int strip,
        int triggerIndex, bool rawDensity, int repeatLength, int patchCountOverride = 0);
    // The special full-width trigger 101: the head's own patch count, raw density, patch length 1,
    // no distances and a per-head delay.
    static ArmFields FullWidthArmFields(int head, int patchCount, int repeatLength, int delay);

    // Builds and sends the arm command (head 1..4); the suppress-stop rule of the strip applies.
    bool ArmHead(int head, int strip, int triggerIndex, int patchCountOverride = 0);
    bool ArmHead(int head, int strip, int triggerIndex, bool suppressStop, int patchCountOverride);
    void ArmFullWidth(int head, int patchCount, int delay);

private:
    HeadProtocol &protocol_;
    MeasurementModel &model_;
};

} // namespace tintor
