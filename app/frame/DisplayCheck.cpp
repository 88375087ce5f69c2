#include "DisplayCheck.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tintor
{

// Qt scales the program to the desktop's dots per inch (Xft.dpi, QT_FONT_DPI): it then reports
// 96 logical dots per inch and a screen smaller by the scale. The desktop's own setting and the
// screen's device pixels are the scaled values times the scale.
int ScreenDisplayMetrics::dotsPerInch() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()))
                  : 96;
}

QSize ScreenDisplayMetrics::screenSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize logical = screen->geometry().size();
    const qreal ratio = screen->devicePixelRatio();
    return { static_cast<int>(std::lround(logical.width() * ratio)),
        static_cast<int>(std::lround(logical.height() * ratio)) };
}

std::vector<DisplayFailure> CheckDisplay(const DisplayMetrics &metrics)
{
    std::vector<DisplayFailure> failures;
    if (metrics.dotsPerInch() != 96)
        failures.push_back({ QStringLiteral("Error 13.1 Wrong DPI Settings"), 84 });
    const QSize size = metrics.screenSize();
    if (size.width() < 1024 || size.height() < 768)
        failures.push_back({ QStringLiteral("Error 13.2 Screen Resolution"), 85 });
    return failures;
}

} // namespace tintor
