#pragma once

#include <QString>

namespace tintor
{

// Version text of the program: form 3 "major.minor.release", form 4 "major.minor.release.build",
// any other form "major.minor". The numbers are the build's own version.
QString ProgramVersion(int form);

} // namespace tintor
