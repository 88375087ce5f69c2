#pragma once

#include "HeadIdentification.h"

#include <functional>

namespace tintor
{

class HeadLink;
class HeadProtocol;
class MeasurementModel;

// Head identification on the live link: every "SYS: MKID:" line of the service pane goes to
// IdentifyHead, every connect sequence starts afresh from heads.ini, and a misplaced head gets
// its set-position command through the protocol.
class HeadIdentificationOnLink : public HeadIdentificationListener
{
public:
    HeadIdentificationOnLink(HeadProtocol &protocol, HeadLink &link, MeasurementModel &model);

    HeadIdentification &identification() { return identification_; }

    // Screens that show the outcome (main screen marks, configuration head list).
    std::function<void(int position, const QString &hint)> onConfirmed;
    std::function<bool(int position)> markVisible;
    std::function<void(int position)> onResetMarks;
    std::function<void(const QStringList &)> onSeenSerials;
    std::function<void(const QStringList &)> onUnknownSerials;
    // Where heads.ini is read at each connect.
    std::function<HeadAssignment()> loadAssignment = [] { return HeadAssignment::LoadHeadAssignment(); };

    void headPresent(int position) override;
    void seenSerialsChanged(const QStringList &serials) override;
    void positionConfirmed(int position, const QString &hint) override;
    bool positionMarkVisible(int position) const override;
    void resetPositionMarks(int position) override;
    void sendSetPosition(int position, int first, int serial, int newPosition) override;
    void serviceLine(const QString &line) override;
    void wait(int milliseconds) override;
    void unknownSerialsChanged(const QStringList &serials) override;

private:
    HeadProtocol &protocol_;
    HeadLink &link_;
    MeasurementModel &model_;
    HeadIdentification identification_;
};

} // namespace tintor
