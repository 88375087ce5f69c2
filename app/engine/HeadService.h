#pragma once

#include "HeadClock.h"
#include "HeadIdentification.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "ModelPipeline.h"
#include "ServiceStatusBar.h"

#include <QObject>
#include <memory>

namespace tintor
{

class MeasurementModel;
struct HeadPortSettings;

// Everything the service window owns for the heads, without the window: the driver wrapper,
// the link and its timers, the protocol with its panes, head identification and the production
// frame pipeline. The screens observe it and install their listeners and hooks.
class HeadService : public QObject, private HeadIdentificationListener
{
    Q_OBJECT
public:
    // clock: nullptr uses the real event-loop clock.
    explicit HeadService(MeasurementModel &model, HeadClock *clock = nullptr, QObject *parent = nullptr);
    ~HeadService() override;

    void applySettings(const HeadPortSettings &settings);
    // Starts the search for the link (service window creation).
    void start() { link_.start(); }
    // The service window's hidden test button: moves the head with serial 62 from position 0 to 2.
    void testButtonClick();

    HeadPortApi &api() { return api_; }
    HeadLink &link() { return link_; }
    HeadProtocol &protocol() { return protocol_; }
    ServiceStatusBar &status() { return status_; }
    HeadIdentification &identification() { return identification_; }
    ModelPipeline &pipeline() { return pipeline_; }
    // Where identification results are shown (main screen, configuration screen); not owned.
    void setIdentificationListener(HeadIdentificationListener *screens) { screens_ = screens; }

private:
    // HeadIdentificationListener: the engine's part, then the screens'.
    void headPresent(int position) override;
    void seenSerialsChanged(const QStringList &serials) override;
    void positionConfirmed(int position, const QString &hint) override;
    bool positionMarkVisible(int position) const override;
    void resetPositionMarks(int position) override;
    void sendSetPosition(int position, int first, int serial, int newPosition) override;
    void serviceLine(const QString &line) override;
    void wait(int milliseconds) override;
    void unknownSerialsChanged(const QStringList &serials) override;

    std::unique_ptr<HeadClock> ownClock_;
    HeadClock &clock_;
    MeasurementModel &model_;
    HeadPortApi api_;
    ServiceStatusBar status_;
    HeadLink link_;
    HeadProtocol protocol_;
    HeadIdentification identification_;
    ModelPipeline pipeline_;
    HeadIdentificationListener *screens_ = nullptr;
};

} // namespace tintor
