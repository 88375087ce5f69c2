#pragma once

#include <array>
#include <string_view>

namespace tintor
{

// The console's controls whose visibility the run logic decides; the screen maps each to its widget
// by the object name given here.
enum class ConsoleControl {
    btnStart,
    btnReset,
    btnPos,
    btnOK,
    btnBack,
    btnCont,
    btnStop,
    btnClose,
    btnColorSetup,
    btnStripe,
    btnSetupColor,
    btnSetupColorExit,
    btnAuto,
    btnColorUp,
    btnColorDown,
    lCont,
    lSetupColor,
    lDist,
    lSimulation,
    lPrintSys,
    ImgPrint,
    Count
};

inline constexpr int ConsoleControlCount = static_cast<int>(ConsoleControl::Count);

constexpr std::array<std::string_view, ConsoleControlCount> ConsoleControlNames { "btnStart", "btnReset",
    "btnPos", "btnOK", "btnBack", "btnCont", "btnStop", "btnClose", "btnColorSetup", "btnStripe",
    "btnSetupColor", "btnSetupColorExit", "btnAuto", "btnColorUp", "btnColorDown", "lCont", "lSetupColor",
    "lDist", "lSimulation", "lPrintSys", "ImgPrint" };

constexpr std::string_view controlName(ConsoleControl c)
{
    return ConsoleControlNames[static_cast<size_t>(c)];
}

} // namespace tintor
