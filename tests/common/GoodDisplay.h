#pragma once

#include "DisplayCheck.h"

namespace tintor::test
{

// A display the start-up's screen check accepts: 1024 x 768 at 96 dpi.
class GoodDisplay final : public DisplayMetrics
{
public:
    int dotsPerInch() const override { return 96; }
    QSize screenSize() const override { return { 1024, 768 }; }
};

} // namespace tintor::test
