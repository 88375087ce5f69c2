/*
 * Builds and wires the head stack for the service window: a clock, the port driver wrapper, the
 * link, the protocol, head identification and the production pipeline. They are constructed in
 * member order so each part exists before the next one takes it. The constructor connects the
 * protocol's hooks and pipeline. The private listener methods do the engine's share of each
 * identification event, then pass it on to the installed screens, if any.
 */
#include "HeadService.h"

#include "HeadAssignment.h"
#include "HeadPortSettings.h"
#include "MeasurementModel.h"
#include "ProgramFolder.h"

namespace tintor
{

namespace
{
// Keeps a caller's clock; otherwise it creates an event-loop clock held in ownClock_, which is
// declared before clock_ and so is already constructed when this runs.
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
    , protocol_(link_, status_, model_)
    , identification_(this)
    , pipeline_(model_)
{
    // Set here and not in the initialiser list because pipeline_ is declared, and so built, after
    // protocol_.
    protocol_.setPipeline(&pipeline_);
    protocol_.setServiceLogFolder(programFolder());
    HeadProtocol::Hooks &hooks = protocol_.hooks();
    hooks.identifyHead = [this](const QString &line) { identification_.IdentifyHead(line); };
    // Reloads the stored head assignment each time the protocol asks for a clean identification.
    hooks.clearIdentification = [this] { identification_.reset(HeadAssignment::LoadHeadAssignment()); };
    identification_.reset(HeadAssignment::LoadHeadAssignment());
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

void HeadService::headPresent(int position)
{
    protocol_.setHeadPresent(position, true);
    if (screens_)
        screens_->headPresent(position);
}

void HeadService::seenSerialsChanged(const QStringList &serials)
{
    if (screens_)
        screens_->seenSerialsChanged(serials);
}

void HeadService::positionConfirmed(int position, const QString &hint)
{
    model_.heads[static_cast<size_t>(position)].positionConfirmed = true;
    if (screens_)
        screens_->positionConfirmed(position, hint);
}

bool HeadService::positionMarkVisible(int position) const
{
    // Without installed screens, no mark counts as visible.
    return screens_ && screens_->positionMarkVisible(position);
}

void HeadService::resetPositionMarks(int position)
{
    protocol_.setHeadPresent(position, false);
    if (screens_)
        screens_->resetPositionMarks(position);
}

void HeadService::sendSetPosition(int position, int first, int serial, int newPosition)
{
    protocol_.SendSetPosition(position, first, serial, newPosition);
}

void HeadService::serviceLine(const QString &line)
{
    protocol_.AddServiceLine(line);
}

void HeadService::wait(int milliseconds)
{
    link_.Wait(milliseconds);
}

void HeadService::unknownSerialsChanged(const QStringList &serials)
{
    if (screens_)
        screens_->unknownSerialsChanged(serials);
}

} // namespace tintor
