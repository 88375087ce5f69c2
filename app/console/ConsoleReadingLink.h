#pragma once

#include "PanelReadingView.h"
#include "ReadingRunState.h"

#include <QObject>

namespace tintor
{

class ConsoleCycle;
class HeadClock;
class MeasurementModel;

// The console as the evaluation and the alarms see it: the colour panels the readings update and
// the run state they read and change. Panel changes are drawn once per turn of the event loop,
// however many readings arrived meanwhile.
class ConsoleReadingLink final : public QObject, public PanelReadingView, public ReadingRunState
{
    Q_OBJECT
public:
    ConsoleReadingLink(MeasurementModel &model, HeadClock &clock, QObject *parent = nullptr);
    // The console cycle is made after the alarms and the evaluation that read this link.
    void attach(ConsoleCycle *cycle) { cycle_ = cycle; }

    // PanelReadingView
    void setPanelColour(int unit, int head, uint32_t colour) override;
    void setPanelMark(int unit, int head, PanelMark mark) override;
    void setPanelDeviationTone(int unit, int head, DeviationTone tone) override;
    void setPanelDeviation(int unit, int head, const QString &text) override;
    void setPanelReference(int unit, int head, int reference) override;

    // ReadingRunState
    bool recording() const override;
    bool simulationActive() const override;
    bool jobLoaded() const override;
    bool headLost(int head) const override;
    void recoverLostHead(int head) override;
    bool anyEnabledHeadLost() const override;
    void hideLostHeadImages() override;
    bool takeAutoStopLogged() override;
    void headDataArrived(int head) override;

    // The text a panel mark shows on the colour button (arrows for the alarm glyphs).
    static QString markText(PanelMark mark);

private:
    bool validSlot(int unit, int head) const; // and a cycle attached
    void redrawSoon();

    ConsoleCycle *cycle_ = nullptr;
    MeasurementModel &model_;
    HeadClock &clock_;
    bool redrawPending_ = false;
};

} // namespace tintor
