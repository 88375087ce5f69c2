#pragma once

#include "ChartRules.h"
#include "Colorimetry.h"
#include "ConsoleRunState.h"
#include "EngineLimits.h"
#include "ReadingCharts.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>

namespace tintor
{

class ColourPanels;
class LanguageTexts;
class MeasurementEvaluation;
class Settings;
struct JobRecipe;

// What the charts read and drive: the job's references, tolerances and colours, the evaluation's
// density histories, the selected panel, the reflectance mode and the main screen's controls that
// an open chart hides.
struct ChartPeers {
    const JobRecipe &job;
    const MeasurementEvaluation &evaluation;
    ColourPanels &panels;
    ConsoleRunState &state;
    ConsoleDisplay &display;
    const LanguageTexts &texts;
};

// "Max. Color Buffer" (readings in the online window), "Resize Chart Count", "Show dE" and the
// length unit.
struct ChartSettings {
    int window = 200;
    int rescaleCount = 5;
    bool showDeltaE = false;
    bool inch = false;
    static ChartSettings fromSettings(const Settings &settings);
};

// The trend chart of one field of one head and its spectrum window, without a screen. The trend
// draws the field's density history from the evaluation (no copy of it is kept here) against the
// reference and the alarm band: by time or by printed distance, following the newest readings
// while online, scrolled, zoomed or looked back otherwise. Every field keeps its density range,
// which the readings adapt while online. The spectrum window shows the shown field's current
// curve, its reference curve and the filter line, in density or in reflectance.
class TrendCharts : public QObject, public ReadingCharts
{
    Q_OBJECT
public:
    static constexpr int Heads = HeadPositions;
    static constexpr int Fields = PatchSlots;
    static constexpr float MaxDensity = 3.5f;
    static constexpr int SpectrumFrom = 430; // nm, the spectrum window's bottom axis
    static constexpr int SpectrumTo = 670;

    explicit TrendCharts(const ChartPeers &peers, QObject *parent = nullptr);

    void setSettings(const ChartSettings &settings) { settings_ = settings; }
    const ChartSettings &settings() const { return settings_; }
    // Stores the reflectance mode when the spectrum window switches it.
    void setReflectionStore(std::function<void(bool)> store) { storeReflection_ = std::move(store); }

    // Opens the chart of field f of head h (nothing for a field without readings); refreshOnly
    // redraws the open chart.
    void ShowTrendChart(int field, int head, bool refreshOnly = false);
    void CloseTrendChart();
    // At Run: every range and countdown back to none; the chart closes.
    void prepareRun();

    // ReadingCharts
    void readingColour(int field, int head, uint32_t colour) override;
    void AddTrendPoint(int field, int head, int repeatCount, int density) override;
    void showDeltaE(int field, int head, double deltaE) override;
    void ShowFieldSpectrum(
        int field, int head, const SpectralCurve &curve, const SpectralAxis &axis) override;

    void SetChartRange(int upper, int lower, int reference);
    void DrawChartBG(int reference, int tolerance);
    void SetChartOnline(bool on);

    // The buttons of the main screen while the chart is open.
    void btnOnlineClick();
    void btnChartUpClick();
    void btnChartDownClick();
    void btnLeftClick();
    void btnRightClick();
    void btnDistClick();
    void btnCancelClick() { CloseTrendChart(); }
    // "Time": offline; the screen then opens the history window.
    void btnTimeClick() { SetChartOnline(false); }
    // A click on the spectrum chart: density or reflectance.
    void ChartSpecClick();

    // The history window moves the bottom axis.
    void setXRange(double minimum, double maximum);

    // State for the screens.
    bool isOpen() const { return open_; }
    bool online() const { return online_; }
    bool distanceMode() const { return distanceMode_; }
    bool reflectanceMode() const { return peers_.state.reflectanceDisplay; }
    bool buttonsShown() const { return buttonsShown_; }
    int shownField() const { return shownField_; }
    int shownHead() const { return shownHead_; }
    const DensityRange &range(int field, int head) const { return ranges_[index(field, head)]; }
    DensityRange &range(int field, int head) { return ranges_[index(field, head)]; }
    AxisLimits yAxis() const { return yAxis_; }
    double yStep() const { return yStep_; } // 0: the axis chooses
    double xMinimum() const { return xMin_; }
    double xMaximum() const { return xMax_; }
    // x of the history points: time in ms since the epoch, or distance.
    double xOffset() const;
    const ChartBackground &background() const { return background_; }
    QString title() const { return title_; }
    QColor labelColour() const { return labelColour_; }
    QColor backgroundColour() const { return backgroundColour_; }
    QString lastDensityText() const { return lColor_; }
    // The shown field's history (empty when none is shown).
    const DensityHistory *shownHistory() const;
    // Points of the shown series inside the bottom axis, at most a min/max pair per column.
    void visiblePoints(int columns, QList<QPointF> &out) const;
    // x of the first and the last point of the shown field's series (time or distance).
    bool seriesExtent(bool byDistance, double &first, double &last) const;

    struct Spectrum {
        QList<QPointF> current; // Series1
        QList<QPointF> filterLine; // Series2
        QList<QPointF> reference; // the shown field's reference curve in the current mode
        bool filterShown = false;
        double yMaximum = 3; // 1.2 in reflectance mode
        QString hint; // language message 70 or 71
        QString deltaE = QStringLiteral(" dE=");
        bool deltaEShown = false;
    };
    const Spectrum &spectrum() const { return spectrum_; }

signals:
    void opened();
    void closed();
    // Title, colours, left axis, background, buttons, online and distance modes.
    void changed();
    // The bottom axis moved or the shown series has new points.
    void seriesChanged();
    void lastDensityChanged();
    void spectrumChanged();

private:
    static size_t index(int field, int head) { return static_cast<size_t>((head - 1) * Fields + field - 1); }
    static bool valid(int field, int head)
    {
        return field >= 1 && field <= Fields && head >= 1 && head <= Heads;
    }
    int reference(int field, int head) const;
    int tolerance(int field, int head) const;
    bool shown(int field, int head) const { return field == shownField_ && head == shownHead_; }
    bool selectedField(int &field, int &head) const;
    // Bottom axis over the newest `window` points of the shown series.
    void followNewest();
    void spectrumAxis();
    void hideMainControls();

    ChartPeers peers_;
    ChartSettings settings_;
    std::function<void(bool)> storeReflection_;
    std::array<DensityRange, static_cast<size_t>(Heads *Fields)> ranges_ {};
    int shownField_ = 0;
    int shownHead_ = 0;
    bool open_ = false;
    bool online_ = false;
    bool distanceMode_ = false;
    bool buttonsShown_ = false;
    AxisLimits yAxis_ { 0, MaxDensity };
    double yStep_ = 0;
    double xMin_ = 0;
    double xMax_ = 1;
    ChartBackground background_;
    QString title_;
    QColor labelColour_ = Qt::black;
    QColor backgroundColour_ = Qt::gray;
    QString lColor_;
    Spectrum spectrum_;
    // The main screen's controls as they were when the chart opened.
    struct Hidden {
        ConsoleControl control;
        bool wasVisible;
    };
    std::array<Hidden, 5> hidden_ { { { ConsoleControl::btnStop, false }, { ConsoleControl::btnClose, false },
        { ConsoleControl::btnColorSetup, false }, { ConsoleControl::btnStripe, false },
        { ConsoleControl::lSimulation, false } } };
};

} // namespace tintor
