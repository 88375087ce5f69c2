#pragma once

#include <QSize>
#include <QString>
#include <vector>

namespace tintor
{

// Screen metrics, read through this interface so tests can set any display.
class DisplayMetrics
{
public:
    virtual ~DisplayMetrics() = default;
    virtual int dotsPerInch() const = 0;
    virtual QSize screenSize() const = 0;
};

// The primary screen as the desktop has it: its configured dots per inch and its size in device
// pixels, whatever scaling Qt applies.
class ScreenDisplayMetrics final : public DisplayMetrics
{
public:
    int dotsPerInch() const override;
    QSize screenSize() const override;
};

struct DisplayFailure {
    QString logLine; // fixed English text for the error log
    int message = 0; // language message for the operator
};

// The two display checks, both always made, in order: 96 dpi, then at least 1024 x 768 pixels.
std::vector<DisplayFailure> CheckDisplay(const DisplayMetrics &metrics);

} // namespace tintor
