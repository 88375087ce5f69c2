#pragma once
// Screenshots of the program's windows for the notes.

#include "TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace tintor::test
{

// With TINTOR_SCREENSHOT_DIR set, the screen as the operator sees it (the whole X screen under
// Xvfb, otherwise the window) is saved there.
inline void screenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TINTOR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    window->raise();
    window->activateWindow();
    waitUntil([] { return false; }, 500);
    const QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb")
        ? QGuiApplication::primaryScreen()->grabWindow(0)
        : window->grab();
    picture.save(QDir(folder).filePath(name));
}

} // namespace tintor::test
