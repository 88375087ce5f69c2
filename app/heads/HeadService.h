#pragma once

#include "HeadClock.h"
#include "HeadIdentificationOnLink.h"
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
class HeadService : public QObject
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
    // Identification of the heads on the link; the screens install their callbacks there.
    HeadIdentificationOnLink &identification() { return identification_; }
    ModelPipeline &pipeline() { return pipeline_; }

private:
    std::unique_ptr<HeadClock> ownClock_;
    HeadClock &clock_;
    MeasurementModel &model_;
    HeadPortApi api_;
    ServiceStatusBar status_;
    HeadLink link_;
    HeadProtocol protocol_;
    HeadIdentificationOnLink identification_;
    ModelPipeline pipeline_;
};

} // namespace tintor
