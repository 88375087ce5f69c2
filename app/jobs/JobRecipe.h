#pragma once

#include "EngineLimits.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>

namespace tintor
{

// The current job in memory: its definition as the recipe editor, the colour settings and the
// console read and change it, loaded from and stored into a row of the Job table.
struct JobRecipe {
    static constexpr int PanelSlots = ColourUnits;
    static constexpr int CustomStrip = 101;
    static constexpr int MemoCount = 5;

    // Reference spectrum of one field: up to 31 points (wavelength nm, density), and the same
    // points as reflectance 10^-density. pointCount 0 means the field has no spectral reference.
    struct SpectralReference {
        int pointCount = 0;
        std::array<int, SpectralPoints> wavelength {};
        std::array<double, SpectralPoints> density {};
        std::array<double, SpectralPoints> reflectance {};

        void clear() { *this = SpectralReference {}; }
        void addPoint(int nm, double value);
    };

    struct Field {
        int32_t colour = -1; // 24-bit display colour, red in the low byte; -1 = not assigned
        int32_t reference = 0; // reference density x 100, 0 = none
        uint8_t filter = 0; // filter code 1..30, 64 black, 0 not chosen
        uint8_t prealarm = 0; // 1/100 density
        uint8_t alarm = 0; // 1/100 density
        QString comment;
        int32_t solidField = 0; // the field itself for a solid field
        uint8_t mode = 0; // 0 density (solid), 1 tone value in % (halftone)
        SpectralReference spectrum;
    };

    struct Head {
        int32_t strip = 0; // position in the loaded strip table (1-based), 101 custom, 0 none
        uint8_t fieldCount = 0;
        uint8_t equalStripe = 0; // head number with an identical strip, 0 = none
        int32_t cycleTime = 0; // ms
        int32_t scanPosition = 0;
        std::array<uint8_t, PanelSlots> panelSlots {}; // field shown in console slot s, 0 = empty
        std::array<Field, PatchSlots> fields {};
    };

    QString name;
    QString code;
    QString paper;
    int prealarmStd = 0;
    int alarmStd = 0;
    int32_t paperLength = 0; // tenths of a millimetre
    int averaging = 3;
    bool cmyk = false;
    std::array<QString, MemoCount> memo {};
    std::array<Head, HeadPositions> heads {};

    // Every head back to no colours, references, spectra, filters and comments, tolerances from
    // the given default choices.
    void clearHeads(int defaultPrealarm, int defaultAlarm);

    Head &head(int h) { return heads[h - 1]; } // h = 1..4
    const Head &head(int h) const { return heads[h - 1]; }
    Field &field(int h, int f) { return heads[h - 1].fields[f - 1]; } // f = 1..64
    const Field &field(int h, int f) const { return heads[h - 1].fields[f - 1]; }
};

// New job code: local date and time "yymmdd_hhmmss".
QString NewJobCode();

// Stored paper length (tenths of a millimetre) as the recipe editor shows it: whole millimetres,
// or inches with up to three decimals.
QString PaperLengthText(int32_t tenthMm, bool inchUnit, const QLocale &locale = QLocale::system());

} // namespace tintor
