#pragma once

#include <QIcon>
#include <QPixmap>

namespace opcserver
{

// The press symbols of the server window, drawn rather than loaded: the press without data
// (ImgPrint) and the press receiving data (ImgPrintCon), and the tray icon.
QPixmap pressPicture(bool receiving, int size = 32);
QIcon trayIcon();

} // namespace opcserver
