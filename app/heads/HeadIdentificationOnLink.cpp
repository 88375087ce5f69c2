/*
 * Connects a HeadIdentification to the running program by acting as its listener. Protocol
 * identification lines go to IdentifyHead, and each callback becomes a protocol call, a change to
 * the model's per-head confirmed flag, a link wait or a Qt signal for the screens. The model's
 * positionConfirmed flags are written by positionConfirmed and read back by positionMarkVisible,
 * so restart must clear them whenever the identification state is reset.
 */
#include "HeadIdentificationOnLink.h"

#include "HeadAssignment.h"
#include "HeadLink.h"
#include "HeadProtocol.h"
#include "MeasurementModel.h"

namespace tintor
{

HeadIdentificationOnLink::HeadIdentificationOnLink(
    HeadProtocol &protocol, HeadLink &link, MeasurementModel &model, QObject *parent)
    : QObject(parent)
    , protocol_(protocol)
    , link_(link)
    , model_(model)
    , identification_(this)
{
    identification_.reset(HeadAssignment::LoadHeadAssignment());
    connect(&protocol_, &HeadProtocol::identificationLine, this,
        [this](const QString &line) { identification_.IdentifyHead(line); });
    // HeadProtocol::Connect emits identificationReset before it opens the link and resets the
    // heads, so the state and marks are fresh before the new sequence's identification lines
    // arrive.
    connect(&protocol_, &HeadProtocol::identificationReset, this, &HeadIdentificationOnLink::restart);
}

void HeadIdentificationOnLink::restart()
{
    identification_.reset(HeadAssignment::LoadHeadAssignment());
    for (HeadState &head : model_.heads)
        head.positionConfirmed = false;
}

void HeadIdentificationOnLink::headPresent(int position)
{
    protocol_.setHeadPresent(position, true);
}

void HeadIdentificationOnLink::seenSerialsChanged(const QStringList &serials)
{
    emit serialsSeen(serials);
}

void HeadIdentificationOnLink::positionConfirmed(int position, const QString &hint)
{
    model_.heads[position].positionConfirmed = true;
    emit confirmed(position, hint);
}

bool HeadIdentificationOnLink::positionMarkVisible(int position) const
{
    return model_.heads[position].positionConfirmed;
}

void HeadIdentificationOnLink::resetPositionMarks(int position)
{
    // Clearing presence through the protocol emits headPresenceChanged only if the head was marked
    // present.
    protocol_.setHeadPresent(position, false);
    model_.heads[position].positionConfirmed = false;
    emit marksReset(position);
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
    emit serialsUnknown(serials);
}

} // namespace tintor
