#pragma once

#include "HeadSimOptions.h"
#include "InkModel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <array>
#include <deque>
#include <random>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace tintor::headsim
{

// The heads on the far side of the link: parses the host's commands, answers position
// queries with identification lines and, once armed, sends one measurement frame per armed
// patch on every print repeat.
class HeadEmulator : public QObject
{
    Q_OBJECT
public:
    explicit HeadEmulator(const HeadSimOptions &options, QObject *parent = nullptr);
    ~HeadEmulator() override;

    // Opens the pseudo-terminal or the device; returns the path the host should open.
    bool start(QString &path, QString &error);
    // One line of the standard-input control ("speed 0", "silent 1", ...).
    void control(const QString &line);

    // The link's rate: 250 000 baud, ten bit times per byte (start, 8 data, stop). The output is
    // paced to the options' rate, this one unless a run is played in compressed time.
    static constexpr int LinkBaud = 250000;
    static constexpr int BitsPerByte = 10;
    // Lines waiting for the link (about 100 ms of it) from which on the heads skip whole repeats.
    static constexpr size_t MaxWaitingLines = 25;

    // What went over the link, for the summary at exit.
    struct Sent {
        qint64 lines = 0; // written whole
        qint64 bytes = 0;
        qint64 skipped = 0; // frames of repeats skipped because the link was busy
    };
    const Sent &sent() const { return sent_; }
    // Ends the line being written, if one was started, waiting up to `timeoutMs` for room.
    void finishStartedLine(int timeoutMs);
    // Waits up to `timeoutMs` until the host has read what was sent, while it reads (a serial
    // line: until the output is on the wire).
    void drain(int timeoutMs);
    // "N lines sent (B bytes, S s of the link at 250000 baud), K frames not sent: the link was busy"
    // (the rate paced to).
    QString summary() const;

private:
    static constexpr int Triggers = 5;
    static constexpr int Patches = 64;

    // What one arm command told a head for one trigger index.
    struct Trigger {
        bool armed = false;
        uint64_t mask = 0;
        bool relative = true;
        int patchLength = 0; // 0.01 mm
        int repeatLength = 0; // 0.1 mm
        std::array<int, Triggers> distances {}; // 0.01 mm
        int delay = 0; // 0.01 mm
        bool seen = true; // the armed strip is the one on the web under this head
    };

    struct Head {
        int serial = 0;
        int number = 0;
        int position = 0;
        std::array<Trigger, Triggers> triggers {};
        int repeatCounter = 0;
        std::array<double, Patches> solidDensity {}; // set by "ink": 0 = the ink model's own
        bool armed() const;
    };

    // A frame waiting for its place in the repeat.
    struct PlannedFrame {
        qint64 due = 0; // ms on the emulator's clock
        int head = 0; // index into heads_
        int trigger = 0;
        int patch = 0; // frame patch number within the trigger
        int bit = 0; // mask bit (patch of the ink model)
        int repeatCounter = 0;
        int speed = 0;
    };

    void readHost();
    void parseCommands();
    void execute(const QByteArray &command);
    void arm(Head &head, const QByteArray &command);
    // Checks the fixed parts of a set-position command (sub-code, constant word, zero words, CR LF,
    // the link's zero byte); the reason when it is malformed.
    static QString setPositionFault(const QByteArray &command);
    void repeatTick();
    // Plans the head's frames of the repeat passing now; `skip` counts them as not sent instead.
    void planFrames(int headIndex, int speed, int repeatInterval, bool skip);
    void sendDueFrames();
    void sendFrame(const PlannedFrame &frame);
    void setInk(int position, int patch, double density);
    // A DTR pulse from the host (carried on a pseudo-terminal as the mark/space parity flag)
    // resets the heads: they identify themselves again.
    void watchResetLine();
    void sendIdentification(const Head &head);
    // A head with a several-trigger strip on the web answers only while exactly its triggers are armed.
    bool seesWholeStrip(const Head &head) const;
    bool seesArmedStrip(int position, uint64_t mask, int patchLength) const;
    // Queues one line for the link.
    void send(QByteArray line);
    // Writes the waiting lines whole, each when the link has carried the one before it.
    void writeWaiting();
    // Writes what is left of the first waiting line; counts and drops it once it is whole.
    // The write's result.
    ssize_t writeFirstLine();
    void scheduleRepeats();
    void trace(const QString &text);
    // Minutes since the first arming, for the ink drifts.
    double driftMinutes() const;

    HeadSimOptions options_;
    InkModel ink_;
    std::mt19937 garble_;
    std::array<Head, 4> heads_ {};
    int masterFd_ = -1;
    int slaveFd_ = -1; // held open so the line keeps its settings and no output is lost early
    QSocketNotifier *notifier_ = nullptr;
    QTimer repeatTimer_;
    QTimer frameTimer_;
    QTimer resetLineTimer_;
    bool resetLine_ = false;
    QElapsedTimer clock_;
    std::vector<PlannedFrame> planned_;
    QByteArray pending_;
    QElapsedTimer driftClock_; // started by the first arming
    std::deque<QByteArray> waiting_; // lines for the link; the first may be partly written
    qsizetype startedBytes_ = 0; // bytes of the first waiting line already written
    qint64 linkFreeUs_ = 0; // when the link has carried the last line started, on clock_
    QTimer linkTimer_;
    QSocketNotifier *writable_ = nullptr;
    bool fullTraced_ = false;
    Sent sent_;
};

} // namespace tintor::headsim
