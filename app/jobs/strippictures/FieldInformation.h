#pragma once

#include "JobRecipe.h"

#include <QString>

namespace tintor
{

// What the field information window shows for one field of a head's strip: the field's number,
// its current density (with the tone value of a halftone field), its wavelength, reference and
// tolerances and its comment, the swatch colour, and the language messages of the three captions.
struct FieldInfoContent {
    int head = 0;
    int field = 0;
    bool halftone = false; // the field's solid field is another field: swatch hatched
    int colour = -1; // swatch colour, red in the low byte
    QString density; // "0.00", or "0.00 (nn%)" for a halftone field with a tone value
    QString wavelength; // the filter's name ("Cyan", "Special 470", ...), empty when none is chosen
    QString reference; // "0.00", or "nn%" for a halftone field
    QString prealarm; // the stored tolerance, or "nn%" for a halftone field
    QString alarm;
    QString comment;
    int referenceCaption = 275; // language messages: 275..277 solid, 278..280 halftone
    int prealarmCaption = 276;
    int alarmCaption = 277;
};

// The field information window of the recipe editor's strip pictures: which field the mouse points
// at, whether the window shows, hides or stays as it is, and what it shows.
class FieldInformation
{
public:
    // What the rest of the editor is doing while the mouse moves over a picture.
    struct Situation {
        bool fieldEditorShown = false;
        bool scrolling = false;
        bool waitingForSolidField = false; // the field editor waits for a click on the solid field
        bool scanRunning = false;
        bool hasStrip = false; // the head has a job strip or a scanned strip
        bool chartWindowShown = false; // the console's chart window is up
    };

    enum class Action {
        Keep, // nothing changes
        Show, // show (or bring to the front) with content()
        Hide,
    };

    explicit FieldInformation(const JobRecipe &job)
        : job_(job)
    {
    }

    // The mouse at image y over head h's picture (field height r, image height H).
    Action hover(int head, int imageY, int imageHeight, double fieldHeight, const Situation &situation);
    // The mouse over the stripes panel outside the pictures.
    Action leavePictures();
    // The field last shown is forgotten (after the field editor stored a field, or a redraw).
    void forget() { lastHead_ = lastField_ = 0; }

    const FieldInfoContent &content() const { return content_; }
    bool shown() const { return shown_; }

    // The content for field f of head h, as the field editor would show it.
    static FieldInfoContent Describe(const JobRecipe &job, int head, int field);
    // Density x 100 of a spectral reference at a filter code (1..30: point number code; 64: the
    // highest density), -1 without points.
    static int CurveDensity(const JobRecipe::SpectralReference &spectrum, int filter);
    // "Cyan", "Magenta", "Yellow", "Black", "Special 470" ... for the codes of the wavelength list;
    // another code gives the nearest entry's name (not "Black", the earlier on equal distance).
    static QString FilterName(int filter);

private:
    const JobRecipe &job_;
    FieldInfoContent content_;
    int lastHead_ = 0;
    int lastField_ = 0;
    bool shown_ = false;
};

} // namespace tintor
