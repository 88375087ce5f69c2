#include "DisplayCheck.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace tintor
{

int ScreenDisplayMetrics::dotsPerInch() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

QSize ScreenDisplayMetrics::screenSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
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
