#pragma once

namespace tintor
{

class RegistryStore;

// The settings the console reads at the moment of use.
class ConsoleSettings
{
public:
    virtual ~ConsoleSettings() = default;
    virtual int continueTimeout() const = 0; // eCont, seconds
    virtual int stopTimeout() const = 0; // eStop, seconds
    virtual bool lampOn() const = 0; // "Lamp ON"
    virtual bool checkHeads() const = 0; // "Check heads status"
    virtual bool printSystem() const = 0; // "Print System Connected"
    virtual bool opcActive() const = 0; // OPC "Active"
    virtual bool showStrips() const = 0; // "Show Strips"
    virtual bool showReport() const = 0; // "Show Report"
    virtual bool inchUnit() const = 0; // cbUnit is "inch"
    virtual int presstype() const = 0; // 0 Cylinder, 1 Linear
    virtual int direction() const = 0; // 0 Left-Right, 1 Right-Left
};

// The stored settings of the program.
class StoredConsoleSettings final : public ConsoleSettings
{
public:
    explicit StoredConsoleSettings(RegistryStore &store)
        : store_(store)
    {
    }
    int continueTimeout() const override;
    int stopTimeout() const override;
    bool lampOn() const override;
    bool checkHeads() const override;
    bool printSystem() const override;
    bool opcActive() const override;
    bool showStrips() const override;
    bool showReport() const override;
    bool inchUnit() const override;
    int presstype() const override;
    int direction() const override;

private:
    RegistryStore &store_;
};

// Settings held in memory (tests, tools).
struct FixedConsoleSettings final : ConsoleSettings {
    int eCont = 10;
    int eStop = 30;
    bool lamp = false;
    bool checkHeadsStatus = false;
    bool system = false;
    bool opc = false;
    bool strips = true;
    bool report = false;
    bool inch = false;
    int pressType = 1;
    int pressDirection = 0;

    int continueTimeout() const override { return eCont; }
    int stopTimeout() const override { return eStop; }
    bool lampOn() const override { return lamp; }
    bool checkHeads() const override { return checkHeadsStatus; }
    bool printSystem() const override { return system; }
    bool opcActive() const override { return opc; }
    bool showStrips() const override { return strips; }
    bool showReport() const override { return report; }
    bool inchUnit() const override { return inch; }
    int presstype() const override { return pressType; }
    int direction() const override { return pressDirection; }
};

} // namespace tintor
