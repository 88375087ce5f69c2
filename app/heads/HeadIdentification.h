#pragma once

#include "HeadAssignment.h"

#include <QString>
#include <QStringList>
#include <array>

namespace tintor
{

// What the identification of heads on the link leads to; the service window, the main screen and
// the configuration screen implement the parts they show. The default does nothing.
class HeadIdentificationListener
{
public:
    virtual ~HeadIdentificationListener() = default;
    // Position p (0..3) has reported: status image present, warning mark hidden.
    virtual void headPresent(int /*position*/) { }
    // The list of serials seen on the link has grown.
    virtual void seenSerialsChanged(const QStringList & /*serials*/) { }
    // The head at position p is the expected one; hint = the identification line.
    virtual void positionConfirmed(int /*position*/, const QString & /*hint*/) { }
    // Whether the main screen shows position p's mark (a confirmed head).
    virtual bool positionMarkVisible(int /*position*/) const { return false; }
    // Reset position p's marks to absent.
    virtual void resetPositionMarks(int /*position*/) { }
    // Send the set-position command: head now at p, first number A, serial S, new position N.
    virtual void sendSetPosition(int /*position*/, int /*first*/, int /*serial*/, int /*newPosition*/) { }
    // A line for the service pane.
    virtual void serviceLine(const QString & /*line*/) { }
    // Pause while the link keeps being serviced.
    virtual void wait(int /*milliseconds*/) { }
    // The unknown serials changed; the configuration screen shows them in its head list.
    virtual void unknownSerialsChanged(const QStringList & /*serials*/) { }
};

// Head identification state of one connect sequence, and IdentifyHead for each "SYS: MKID:" line.
class HeadIdentification
{
public:
    enum class Outcome { Ignored, Confirmed, Reprogrammed, Unknown };

    explicit HeadIdentification(HeadIdentificationListener *listener = nullptr)
        : listener_(listener)
    {
    }

    void setListener(HeadIdentificationListener *listener) { listener_ = listener; }

    // Every connect sequence starts afresh with the assignment read from heads.ini.
    void reset(const HeadAssignment &assignment);

    // Handles one service line that begins with "SYS: MKID:".
    Outcome IdentifyHead(const QString &line);

    // The log line of a re-programmed head.
    static QString reprogramLine(const QString &serial, int from, int to);

    const HeadAssignment &assignment() const { return assignment_; }
    bool confirmed(int position) const { return confirmed_[position]; }
    const QStringList &seenSerials() const { return seen_; }
    const QStringList &unknownSerials() const { return unknown_; }

private:
    HeadIdentificationListener *listener_;
    HeadIdentificationListener none_;
    HeadAssignment assignment_;
    std::array<bool, HeadPositions> confirmed_ {};
    QStringList seen_;
    QStringList unknown_;

    HeadIdentificationListener &out() { return listener_ ? *listener_ : none_; }
};

} // namespace tintor
