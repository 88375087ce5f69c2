#pragma once

#include <QString>

namespace tintor
{

// Checks a folder chosen on the configuration screen before it is stored: it must exist, be a
// folder and take new files. An empty text is allowed (the default beside the program is used).
enum class FolderProblem { None, Missing, IsFile, NotWritable };

class FolderCheck
{
public:
    virtual ~FolderCheck() = default;
    virtual FolderProblem check(const QString &folder) const;

    // Language message that names the problem (0 for none).
    static int message(FolderProblem problem);
};

} // namespace tintor
