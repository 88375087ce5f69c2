#pragma once

#include "HeadIdentification.h"

#include <QObject>

namespace tintor
{

class HeadLink;
class HeadProtocol;
class MeasurementModel;

// Head identification on the live link: every "SYS: MKID:" line of the service pane goes to
// IdentifyHead, every connect sequence starts afresh from heads.ini, and a misplaced head gets
// its set-position command through the protocol. Screens that show the outcome (main screen
// marks, configuration head list) connect to its signals.
class HeadIdentificationOnLink : public QObject, public HeadIdentificationListener
{
    Q_OBJECT
public:
    HeadIdentificationOnLink(
        HeadProtocol &protocol, HeadLink &link, MeasurementModel &model, QObject *parent = nullptr);

    HeadIdentification &identification() { return identification_; }

    void headPresent(int position) override;
    void seenSerialsChanged(const QStringList &serials) override;
    void positionConfirmed(int position, const QString &hint) override;
    bool positionMarkVisible(int position) const override;
    void resetPositionMarks(int position) override;
    void sendSetPosition(int position, int first, int serial, int newPosition) override;
    void serviceLine(const QString &line) override;
    void wait(int milliseconds) override;
    void unknownSerialsChanged(const QStringList &serials) override;

signals:
    void confirmed(int position, const QString &hint);
    void marksReset(int position);
    void serialsSeen(const QStringList &serials);
    void serialsUnknown(const QStringList &serials);

private:
    void restart();

    HeadProtocol &protocol_;
    HeadLink &link_;
    MeasurementModel &model_;
    HeadIdentification identification_;
};

} // namespace tintor
