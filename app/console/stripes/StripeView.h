#pragma once

#include "ColourPanels.h"
#include "ConsoleRunState.h"
#include "EngineLimits.h"
#include "FieldInformation.h"
#include "PanelReadingView.h"
#include "StripeFieldSink.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <vector>

namespace tintor
{

class FieldEditorOpener;
class LanguageTexts;
class MeasurementEvaluation;
struct JobRecipe;

// What the stripe view reads: the job's fields, the colour panels that take a picked field, the
// console's state (ready, recording, head count) and the evaluation's density histories.
struct StripePeers {
    const JobRecipe &job;
    ColourPanels &panels;
    const ConsoleRunState &state;
    const ConsoleDisplay &display;
    const MeasurementEvaluation &evaluation;
    const LanguageTexts &texts;
};

// The stripe view without a screen: every head's strip as a row of field cells. The compact display
// (at the bottom of the ready console) shows the job's fields in their reference colours, packed,
// for picking a field that a colour panel then takes; the run display (over the panel area while a
// job runs) redraws a field's cell with every reading of it. Rows wider than their 800-pixel panel
// scroll by dragging; the mode buttons choose between selecting, editing and scrolling. Image
// coordinates: x from the left edge of the head's row image, field 1 at the right end.
class StripeView : public QObject, public StripeFieldSink
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 800;
    static constexpr int CompactRowHeight = 47;
    static constexpr int RunRowHeight = 87;
    static constexpr int ViewWidth = 1020;
    static constexpr int ViewLeft = 2;
    static constexpr int PanelLeft = 24;
    static constexpr int ArrowRight = 840; // lRight1..lRight4
    static constexpr int ArrowLeft = 4; // lLeft1..lLeft4
    // The console's panel area and bottom panel, which the two displays cover.
    static constexpr int ScreenHeight = 768;
    static constexpr int MainTop = 81;
    static constexpr int MainHeight = 537;
    static constexpr int BottomHeight = 150;

    enum class Mode { Select = 0, Edit = 1, Scroll = 2 };
    enum class Cursor { Normal, Drag, ResizeHorizontal };

    // A cell of the compact display (image x, left inclusive, right exclusive).
    struct Cell {
        int field = 0;
        int left = 0;
        int right = 0;
        QColor colour;
        bool hatched = false;
    };
    // A field's cell of the run display as its last reading drew it.
    struct RunCell {
        bool drawn = false;
        int cls = 0; // 0 in tolerance or not classified, 3 pre-alarm, 4 alarm
        QColor reference = ConsoleColours::Silver;
        QColor display = ConsoleColours::Silver;
        bool hatched = false;
        PanelMark mark = PanelMark::None;
        QString density; // the text above the cell
        QString deviation; // the text below it
        QColor deviationColour = ConsoleColours::Silver;
        QColor markColour = Qt::black;
    };
    struct Row {
        int usedWidth = 0; // U: width of the drawn part; 0 = cleared
        double fieldWidth = 0; // w; 0 until the row was first drawn
        int imageLeft = 0; // in the panel; PanelWidth - image width when right-aligned
        bool leftArrow = false;
        bool rightArrow = false;
        int panelTop = 0;
        int panelHeight = CompactRowHeight;
        std::vector<Cell> cells; // compact display
        std::array<RunCell, PatchSlots> run {};
        std::array<bool, PatchSlots> alarmField {};
        bool alarm = false;
    };

    // The images take the width 64 x minLengthAtCreation (at least the panel's width).
    StripeView(const StripePeers &peers, int minLengthAtCreation, QObject *parent = nullptr);

    // "Min. Field length (pixel)" for every drawing after the creation.
    void setMinLength(int pixels) { minLength_ = std::max(1, pixels); }
    int minLength() const { return minLength_; }
    void setDeviationInDensity(bool density) { deviationInDensity_ = density; }
    // The colour settings of a field (edit mode); null while that screen is not in the program:
    // the edit buttons are then disabled.
    void setFieldSettings(FieldEditorOpener *opener);
    bool fieldSettingsAvailable() const { return fieldSettings_ != nullptr; }

    // Compact (false) or run (true) display; every row is cleared for the run display.
    void SetStripeDisplay(bool run);
    bool runDisplay() const { return runDisplay_; }
    // Draws every head's row and shows the view (the ready console).
    void ShowStripeHeads();
    void DrawStripeHead(int head);
    void ClearStripeHead(int head);
    // The field under image x of the head's row, 0 when the row has no field width. In the run
    // display cells sit by field number and the number is not limited to the field count; in the
    // compact display it is the field of the packed cell under x (0 between cells).
    int FieldAtX(int head, int x) const;
    // The mode buttons: pressing the mode that is on switches to scrolling when a row can scroll.
    void SetStripeMode(int mode);
    void UpdateScrollArrows(int head);

    // At Run: the view is hidden, its rows cleared for readings, densities shown.
    void prepareRun();
    // Reference set-up, Stop, Exit and a console without a job: hidden, the shown flag cleared.
    void hideView();
    // The main screen's "Stripe" while running: shows or hides the run display.
    void btnStripeClick();
    // The density or tone display of halftone fields; the caption names the next one.
    void btnDensityClick();

    // The mouse on row `head` at image x; cursorX is the screen x (for dragging).
    void mouseDown(int head, int x, int cursorX);
    void mouseMove(int head, int cursorX, bool leftButtonHeld);
    void mouseUp();
    // A cell pressed through its accessible object: as a click in the middle of the field's cell.
    void pickField(int head, int field);

    // What the field information window does when the mouse moves over a row.
    struct Hover {
        FieldInformation::Action action = FieldInformation::Action::Keep;
        FieldInfoContent content;
        QPoint bottomLeft; // in main screen coordinates: the cell's left edge, on top of the row's panel
    };
    Hover hover(int head, int x, bool colourSettingsActive, bool chartShown);
    // The mouse left the rows (or went over the information window): hidden, memory reset.
    void leaveRows();

    // StripeFieldSink: one reading redraws its field's cell of the run display.
    void DrawStripeField(int head, int field, int cls, int density, int deviation, uint32_t referenceColour,
        uint32_t displayColour) override;

    // State for the screen.
    bool visible() const { return visible_; }
    bool shownFlag() const { return shown_; }
    Mode mode() const { return mode_; }
    bool selectOn() const { return selectOn_; }
    bool editOn() const { return editOn_; }
    bool selectOffered() const { return selectOffered_; } // btnSelect (and btnSelectL in the run display)
    bool densityDisplay() const { return densityDisplay_; }
    QString densityCaption() const { return densityCaption_; }
    bool alarm() const { return alarm_; } // btnStripe red
    Cursor cursor() const { return cursor_; }
    const Row &row(int head) const { return rows_[static_cast<size_t>(head - 1)]; }
    int imageWidth() const { return imageWidth_; }
    int headCount() const;
    // Fields of the head's strip (0 to 64).
    int fieldCountOf(int head) const { return fieldCount(head); }
    // The view's place over the main screen.
    QRect viewRect() const;
    // The field's cell in its row image (the compact display's packed cell; empty when the field
    // has none).
    QRect cellRect(int head, int field) const;
    // The main screen's "Stripe" caption and hint: language messages 92/93, or 96/97 while shown.
    QString stripeCaption() const;
    QString stripeHint() const;

signals:
    void changed();
    void cellChanged(int head, int field);
    // Select mode while running: the field's trend chart.
    void trendChartRequested(int field, int head);

private:
    Row &mutableRow(int head) { return rows_[static_cast<size_t>(head - 1)]; }
    bool validHead(int head) const { return head >= 1 && head <= headCount(); }
    int fieldCount(int head) const;
    bool halftone(int head, int field) const;
    bool ready() const;
    void computeWidths(int head);
    void setMark(int head, int field, bool alarm);
    QString hundredths(double value) const;

    StripePeers peers_;
    FieldEditorOpener *fieldSettings_ = nullptr;
    std::array<Row, HeadPositions> rows_ {};
    int imageWidth_ = 64 * 20;
    int minLength_ = 20;
    bool deviationInDensity_ = false;
    bool runDisplay_ = false;
    bool visible_ = false;
    bool shown_ = false;
    Mode mode_ = Mode::Select;
    bool selectOn_ = true;
    bool editOn_ = false;
    bool selectOffered_ = false;
    bool densityDisplay_ = true;
    QString densityCaption_ = QStringLiteral("%");
    bool alarm_ = false;
    Cursor cursor_ = Cursor::Normal;
    struct Anchor {
        int head = 0;
        int left = 0;
        int cursorX = 0;
    } anchor_;
    int infoHead_ = 0;
    int infoField_ = 0;
};

} // namespace tintor
