// The colour panel's button paints the field's colours without changing its palette.
#include "ColourPanelButton.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

TEST(ColourPanelButtonTest, PaintsEveryColourWithOnePalette)
{
    ColourPanelButton button;
    button.resize(56, 47);
    button.setText(QStringLiteral("OK"));
    const qint64 paletteKey = button.palette().cacheKey();
    const struct {
        QColor fill, text;
    } readings[] = {
        { QColor(255, 0, 0), Qt::white },
        { QColor(254, 1, 0), Qt::white },
        { QColor(0, 160, 227), Qt::black },
        { QColor(255, 237, 0), Qt::black },
        { QColor(30, 30, 30), Qt::yellow },
    };
    for (const auto &r : readings) {
        button.setColours(r.fill, r.text);
        EXPECT_EQ(button.fillColour(), r.fill);
        EXPECT_EQ(button.textColour(), r.text);
        // The style sees the same palette at every reading, so it caches no bevel per colour.
        EXPECT_EQ(button.palette().cacheKey(), paletteKey) << r.fill.name().toStdString();
        const QImage picture = button.grab().toImage();
        // Inside the bevel, away from the centred mark.
        EXPECT_EQ(picture.pixelColor(6, 6), r.fill) << r.fill.name().toStdString();
        EXPECT_EQ(picture.pixelColor(49, 40), r.fill) << r.fill.name().toStdString();
    }
}

} // namespace
