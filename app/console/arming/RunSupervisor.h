#pragma once

#include "ConsoleServices.h"
#include "HeadArmingSequence.h"

#include <QObject>
#include <QString>

namespace tintor
{

// The update tick of a run and the pause: the press keep-alive, unconsumed frames, the stopped web,
// the automatic pause, lagging and silent heads, the head assignment; pause and resume; lost heads
// taken out of supervision.
class RunSupervisor : public QObject
{
    Q_OBJECT
public:
    static constexpr uint32_t PipeRefreshAfter = 3000;
    static constexpr int UnconsumedLimit = 10;
    static constexpr uint32_t ResendInterval = 60000;
    static constexpr uint32_t RecentData = 3000;
    static constexpr uint32_t LaggingAfter = 8000;
    static constexpr uint32_t SilentAfter = 6000;
    static constexpr uint32_t AssignmentAfter = 7000;
    // The status line while the job's records cannot be written.
    static QString recordsNotWrittenText() { return QStringLiteral(" Measuring: records NOT written!"); }
    // The status line while the head link is down.
    static QString headLinkLostText() { return QStringLiteral(" Head link lost: no data from the heads!"); }

    RunSupervisor(ConsoleServices &services, HeadArmingSequence &arming, QObject *parent = nullptr);

    void UpdTimerTimer();
    // The head link's state on the screen: while it is down the status line, the head images and
    // the lost-head error say so; when it is up again the picture of the run returns. Runs on every
    // update tick and at once when the link goes down or comes back.
    void showHeadLinkState();
    enum class PauseBy { Operator, Automatic };
    void TogglePause(PauseBy by);
    void btnContClick() { TogglePause(PauseBy::Operator); }
    void lStatusClick();

    // " Head <1><3>: " + message 270 for a lagging-heads mask.
    static QString laggingText(const LanguageTexts &texts, uint8_t mask);

signals:
    // The running job's supervision asks for the screen to be shown (application active, screen hidden).
    void chartSelectionCleared();

private:
    void supervise(uint32_t now);
    void silentHeads(uint32_t now);
    void headAssignment(uint32_t now);
    void setStatus(const QString &text, const QColor &colour);

    ConsoleServices &s_;
    HeadArmingSequence &arming_;
    bool headLinkLostShown_ = false;
};

} // namespace tintor
