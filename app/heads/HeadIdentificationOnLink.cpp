#include "HeadIdentificationOnLink.h"

#include "HeadLink.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"

namespace tintor
{

HeadIdentificationOnLink::HeadIdentificationOnLink(
    HeadProtocol &protocol, HeadLink &link, MeasurementModel &model)
    : protocol_(protocol)
    , link_(link)
    , model_(model)
    , identification_(this)
{
    identification_.reset(loadAssignment());
    HeadProtocol::Hooks &hooks = protocol_.hooks();
    hooks.identifyHead = [this](const QString &line) { identification_.IdentifyHead(line); };
    hooks.clearIdentification = [this] {
        identification_.reset(loadAssignment());
        for (HeadState &head : model_.heads)
            head.positionConfirmed = false;
    };
}

void HeadIdentificationOnLink::headPresent(int position)
{
    protocol_.setHeadPresent(position, true);
}

void HeadIdentificationOnLink::seenSerialsChanged(const QStringList &serials)
{
    if (onSeenSerials)
        onSeenSerials(serials);
}

void HeadIdentificationOnLink::positionConfirmed(int position, const QString &hint)
{
    model_.heads[position].positionConfirmed = true;
    if (onConfirmed)
        onConfirmed(position, hint);
}

bool HeadIdentificationOnLink::positionMarkVisible(int position) const
{
    return markVisible ? markVisible(position) : model_.heads[position].positionConfirmed;
}

void HeadIdentificationOnLink::resetPositionMarks(int position)
{
    protocol_.setHeadPresent(position, false);
    model_.heads[position].positionConfirmed = false;
    if (onResetMarks)
        onResetMarks(position);
}

void HeadIdentificationOnLink::sendSetPosition(int position, int first, int serial, int newPosition)
{
    protocol_.SendSetPosition(position, first, serial, newPosition);
}

void HeadIdentificationOnLink::serviceLine(const QString &line)
{
    protocol_.AddServiceLine(line);
}

void HeadIdentificationOnLink::wait(int milliseconds)
{
    link_.Wait(milliseconds);
}

void HeadIdentificationOnLink::unknownSerialsChanged(const QStringList &serials)
{
    if (onUnknownSerials)
        onUnknownSerials(serials);
}

} // namespace tintor
