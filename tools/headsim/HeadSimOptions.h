#pragma once

#include "InkDrift.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace tintor::headsim
{

// Everything the emulator is told on its command line.
struct HeadSimOptions {
    int heads = 1; // heads at positions 0 to heads - 1
    std::array<int, 4> serials { 61, 62, 63, 64 };
    std::array<int, 4> numbers { 8, 8, 8, 8 }; // first number of each identification line
    std::array<int, 4> positions { 0, 1, 2, 3 }; // where each head sits
    int speed = 25; // web speed, 0.1 m/s
    int repeatLength = 6000; // 0.1 mm
    int standstillInterval = 1000; // ms between frames while the web stands
    // The link's rate the output is paced to: the real link's 250 000 baud unless a long run is
    // played in compressed time.
    int baud = 250000;
    uint32_t seed = 1;
    int garbledPerMille = 0;
    std::array<bool, 4> silent {}; // by position
    bool stopped = false; // frames report speed 0
    QString device; // serve this serial device instead of a new pseudo-terminal
    QString link; // symbolic link to the pseudo-terminal, kept while running
    bool trace = false;
    std::vector<InkDrift> drifts; // --drift H:P:R, repeatable
    // What each head (by position) sees on the web: it answers only when armed with this patch
    // count (0 = any) and, when not 0, this patch length (0.1 mm).
    std::array<int, 4> seesPatches {};
    std::array<int, 4> seesLength {};
    // A strip of several triggers ("--sees H:8+6+4"): the patch count of each trigger in order;
    // the head answers only while exactly these triggers are armed with these counts.
    std::array<std::vector<int>, 4> seesTriggers {};

    // Parses the arguments (the first is the program path); on failure returns false with the
    // reason in error. "--help" and "--version" print their text and set answered: the program
    // then ends without playing.
    bool parse(const QStringList &arguments, QString &error, bool &answered);
    QString usage; // the help text, filled by parse
    // Applies one fault ("garbled:20", "silent:1", "stopped", "misplaced:0:2").
    bool applyFault(const QString &fault, QString &error);
    // Applies one "--sees H:PATCHES[:LENGTH]" (H = head 1 to 4).
    bool applySees(const QString &sees, QString &error);
};

} // namespace tintor::headsim
