#pragma once

namespace tintor
{

class Settings;

// The configuration the evaluation reads; kept current by the console.
struct EvaluationSettings {
    int checkBlack = 15; // eCheckBlack, flatness limit in per cent
    int maxDevCount = 20; // eMaxDevCount, window of the moving statistics (taken at Run)
    bool deviationInDensity = false; // cbDiffUnit "Density" (else "Density * 100")
    int headCount = 2; // heads 1 to 4

    static EvaluationSettings fromSettings(const Settings &settings);
};

} // namespace tintor
