/*
 * Builds the head service's parts in member order: the clock, the link over the driver wrapper,
 * the frame processor, the protocol and identification. It disconnects the link on teardown and
 * before new port settings take effect.
 */
#include "HeadService.h"

#include "HeadPortSettings.h"
#include "MeasurementModel.h"
#include "ProgramFolder.h"

namespace tintor
{

namespace
{
// Returns the given clock, or makes an event-loop clock held in own; ownClock_ is declared before
// clock_, so it already exists here.
HeadClock &chooseClock(HeadClock *given, std::unique_ptr<HeadClock> &own)
{
    if (given)
        return *given;
    own = std::make_unique<EventLoopHeadClock>();
    return *own;
}
} // namespace

HeadService::HeadService(MeasurementModel &model, HeadClock *clock, QObject *parent)
    : QObject(parent)
    , clock_(chooseClock(clock, ownClock_))
    , model_(model)
    , link_(api_, clock_, status_)
    , frames_(model_)
    , protocol_(link_, status_, model_, frames_)
    , identification_(protocol_, link_, model_)
{
    protocol_.serviceLog().setFolder(programFolder());
}

HeadService::~HeadService()
{
    link_.Disconnect();
}

void HeadService::applySettings(const HeadPortSettings &settings)
{
    link_.Disconnect();
    api_.setDevice(settings.makeDevice());
}

void HeadService::testButtonClick()
{
    protocol_.SendSetPosition(0, 8, 62, 2);
    link_.Wait(150);
}

} // namespace tintor
