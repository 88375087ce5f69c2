#pragma once

#include "FileOpener.h"

namespace tintor
{

// Programs are started in their own folder; anything else goes to the desktop's viewer for it.
class DesktopFileOpener final : public FileOpener
{
public:
    bool open(const QString &file, const QStringList &arguments) override;
};

} // namespace tintor
