#pragma once

#include "HeadClock.h"
#include "HeadIdentificationOnLink.h"
#include "HeadLink.h"
#include "HeadPortApi.h"
#include "HeadProtocol.h"
#include "FrameProcessor.h"
#include "ServiceStatusBar.h"

#include <QObject>
#include <memory>

namespace tintor
{

class MeasurementModel;
struct HeadPortSettings;

// Everything the service window owns for the heads, without the window: the driver wrapper,
// the link and its timers, the protocol with its panes, head identification and the frame
// processing that turns frames into readings. The screens observe it through its signals.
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
    // Identification of the heads on the link; the screens connect to its signals.
    HeadIdentificationOnLink &identification() { return identification_; }
    // Frames to readings; the job's measurement table is attached here while it is open.
    FrameProcessor &frames() { return frames_; }

private:
    std::unique_ptr<HeadClock> ownClock_;
    HeadClock &clock_;
    MeasurementModel &model_;
    HeadPortApi api_;
    ServiceStatusBar status_;
    HeadLink link_;
    FrameProcessor frames_;
    HeadProtocol protocol_;
    HeadIdentificationOnLink identification_;
};

} // namespace tintor
