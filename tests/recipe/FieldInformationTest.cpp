// The field information window beside the strip pictures: what it shows for a field and when it
// shows, stays or hides.
#include "FieldInformation.h"

#include "StripPictureGeometry.h"
#include "TFrmFieldInfo.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tintor;

namespace
{

namespace G = StripPictureGeometry;

// A flat spectral reference of the given density (31 points, 400..700 nm).
void flatSpectrum(JobRecipe::Field &field, double density)
{
    // Clearing first keeps the curve at exactly SpectralPoints points when a test reshapes a field
    // that already has one.
    field.spectrum.clear();
    for (int p = 0; p < SpectralPoints; ++p)
        field.spectrum.addPoint(400 + 10 * p, density);
}

class FieldInformationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JobRecipe::Head &head = job.head(1);
        head.strip = 2;
        // Ten fields on strip 2, each its own solid field with a flat curve of 1.2, give the
        // density checks a known value.
        head.fieldCount = 10;
        for (int f = 1; f <= 10; ++f) {
            JobRecipe::Field &field = job.field(1, f);
            field.colour = 0x00C0E0;
            field.solidField = f;
            field.filter = 23;
            field.prealarm = 3;
            field.alarm = 5;
            flatSpectrum(field, 1.2);
        }
        // Field 4 is left with an empty spectrum, which makes hover hide the window over it.
        job.field(1, 4).spectrum.clear(); // field 4 has no curve
    }
    // Image y in the middle of field f of a 10-field strip.
    int middleOf(int f) const { return imageHeight - int((f - 0.5) * fieldHeight()); }
    double fieldHeight() const { return G::FieldHeight(10, 20); }

    JobRecipe job;
    FieldInformation info { job };
    // Exactly one member of idle is set, the fifth; the busy cases below each change a single
    // member from this.
    FieldInformation::Situation idle { false, false, false, false, true, false };
    const int imageHeight = G::ImageHeight(20);
};

TEST_F(FieldInformationTest, SolidFieldShowsItsDensityWavelengthReferenceAndTolerances)
{
    JobRecipe::Field &f = job.field(1, 3);
    f.reference = 145;
    f.comment = "Cyan solid";
    const FieldInfoContent c = FieldInformation::Describe(job, 1, 3);
    EXPECT_EQ(c.field, 3);
    EXPECT_FALSE(c.halftone);
    EXPECT_EQ(c.density, "1.45") << "a stored reference wins over the curve";
    EXPECT_EQ(c.reference, "1.45");
    EXPECT_EQ(c.wavelength, "Cyan");
    EXPECT_EQ(c.prealarm, "3");
    EXPECT_EQ(c.alarm, "5");
    EXPECT_EQ(c.comment, "Cyan solid");
    EXPECT_EQ(c.referenceCaption, 275);
    EXPECT_EQ(c.prealarmCaption, 276);
    EXPECT_EQ(c.alarmCaption, 277);
    EXPECT_EQ(c.colour, 0x00C0E0);

    // Without a stored reference the curve's density at the filter is shown and taken.
    f.reference = 0;
    // With reference 0, the flat curve's 1.2 is formatted to two decimals in both the density and
    // the reference.
    EXPECT_EQ(FieldInformation::Describe(job, 1, 3).density, "1.20");
    EXPECT_EQ(FieldInformation::Describe(job, 1, 3).reference, "1.20");
    // Outside 0.00 to 2.99 the density stays empty.
    flatSpectrum(f, 3.2);
    EXPECT_EQ(FieldInformation::Describe(job, 1, 3).density, "");
}

TEST_F(FieldInformationTest, HalftoneFieldShowsToneValuesAndItsCaptions)
{
    JobRecipe::Field &tint = job.field(1, 5);
    // Naming field 2 as its solid field makes field 5 a halftone, here with a lower curve of 0.5.
    tint.solidField = 2;
    flatSpectrum(tint, 0.5);
    const FieldInfoContent c = FieldInformation::Describe(job, 1, 5);
    EXPECT_TRUE(c.halftone);
    EXPECT_EQ(c.referenceCaption, 278);
    EXPECT_EQ(c.prealarmCaption, 279);
    EXPECT_EQ(c.alarmCaption, 280);
    EXPECT_TRUE(c.density.startsWith("0.50 (")) << c.density.toStdString();
    EXPECT_TRUE(c.density.endsWith("%)"));
    EXPECT_TRUE(c.reference.endsWith("%"));
    EXPECT_TRUE(c.alarm.endsWith("%"));
    // chopped(1) drops the percent sign, so the tone tolerances can be compared as integers.
    const int alarm = c.alarm.chopped(1).toInt();
    const int prealarm = c.prealarm.chopped(1).toInt();
    EXPECT_GE(alarm, 2);
    EXPECT_LE(alarm, 16);
    EXPECT_GE(prealarm, 1);
    EXPECT_LE(prealarm, 15);
}

TEST_F(FieldInformationTest, WavelengthNamesFollowTheListAndItsNearestEntry)
{
    const std::pair<int, const char *> cases[] = { { 23, "Cyan" }, { 14, "Magenta" }, { 3, "Yellow" },
        { 64, "Black" }, { 7, "Special 470" }, { 27, "Special 670" }, { 12, "Special 510" },
        { 10, "Special 490" }, { 30, "Special 670" }, { 0, "" } };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(FieldInformation::FilterName(code), QString::fromLatin1(name)) << code;
}

TEST_F(FieldInformationTest, ShowsOnceKeepsForTheSameFieldAndHidesWithoutCurve)
{
    using A = FieldInformation::Action;
    EXPECT_EQ(info.hover(1, middleOf(2), imageHeight, fieldHeight(), idle), A::Show);
    EXPECT_EQ(info.content().field, 2);
    // A move of a few pixels within the same field keeps the window as it is instead of showing it
    // again.
    EXPECT_EQ(info.hover(1, middleOf(2) + 3, imageHeight, fieldHeight(), idle), A::Keep);
    EXPECT_EQ(info.hover(1, middleOf(3), imageHeight, fieldHeight(), idle), A::Show);
    EXPECT_EQ(info.content().field, 3);
    EXPECT_EQ(info.hover(1, middleOf(4), imageHeight, fieldHeight(), idle), A::Hide) << "no curve";
    // Field 12 lies past fieldCount 10, so hover leaves the window unchanged.
    EXPECT_EQ(info.hover(1, middleOf(12), imageHeight, fieldHeight(), idle), A::Keep) << "beyond the count";
    // After the hide over field 4, hovering the earlier field 3 shows the window again, so the
    // shown state decides and not only the last field.
    EXPECT_EQ(info.hover(1, middleOf(3), imageHeight, fieldHeight(), idle), A::Show);
    EXPECT_EQ(info.leavePictures(), A::Hide);
    // A second leave finds the window already hidden and returns Keep.
    EXPECT_EQ(info.leavePictures(), A::Keep);
    EXPECT_FALSE(info.shown());
}

TEST_F(FieldInformationTest, NothingChangesWhileBusyOrWithoutAStrip)
{
    using A = FieldInformation::Action;
    // Copies idle and applies one change, so each situation differs from idle in a single member.
    const auto with = [this](auto change) {
        FieldInformation::Situation s = idle;
        change(s);
        return s;
    };
    const FieldInformation::Situation busy[] = {
        with([](auto &s) { s.fieldEditorShown = true; }),
        with([](auto &s) { s.scrolling = true; }),
        with([](auto &s) { s.waitingForSolidField = true; }),
        with([](auto &s) { s.scanRunning = true; }),
        with([](auto &s) { s.hasStrip = false; }),
    };
    // Each busy or stripless situation blocks showing, so the window never appears.
    for (const auto &s : busy)
        EXPECT_EQ(info.hover(1, middleOf(2), imageHeight, fieldHeight(), s), A::Keep);
    EXPECT_FALSE(info.shown());
    // The console's chart window hides it.
    ASSERT_EQ(info.hover(1, middleOf(2), imageHeight, fieldHeight(), idle), A::Show);
    // A shown chart window hides the field information, even on a hover that would otherwise show
    // it.
    EXPECT_EQ(info.hover(1, middleOf(3), imageHeight, fieldHeight(),
                  with([](auto &s) { s.chartWindowShown = true; })),
        A::Hide);
}

TEST_F(FieldInformationTest, WindowShowsTheContentWithNamedControls)
{
    TFrmFieldInfo window { nullptr };
    job.field(1, 3).comment = "Cyan solid";
    window.showContent(FieldInformation::Describe(job, 1, 3));
    // Value slots 0, 1, 2 and 6 hold the field number, density, wavelength name and comment.
    EXPECT_EQ(window.valueText(0), "3");
    EXPECT_EQ(window.valueText(1), "1.20");
    EXPECT_EQ(window.valueText(2), "Cyan");
    EXPECT_EQ(window.valueText(6), "Cyan solid");
    EXPECT_FALSE(window.captionText(3).isEmpty());
    EXPECT_FALSE(window.accessibleName().isEmpty());
    // Every value names its caption; the captions are their own text.
    for (const QLabel *l : window.findChildren<QLabel *>())
        EXPECT_FALSE(
            l->objectName().startsWith("lInfo") ? l->accessibleName().isEmpty() : l->text().isEmpty())
            << l->objectName().toStdString();
}

} // namespace
