#pragma once

#include <QString>
#include <QStringList>

namespace tintor
{

// Opens a file as the desktop would: a program is started with the arguments, a document is
// shown by its viewer. The desktop's own opener lives with the screens; tests record instead.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // True when the file was handed on.
    virtual bool open(const QString &file, const QStringList &arguments) = 0;
};

} // namespace tintor
