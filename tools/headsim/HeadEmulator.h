#pragma once

#include "HeadSimOptions.h"
#include "InkModel.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <array>
#include <random>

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

private:
    struct Head {
        int serial = 0;
        int number = 0;
        int position = 0;
        bool armed = false;
        int triggerIndex = 0;
        uint64_t mask = 0;
        bool relative = true;
        bool seesArmedStrip = true; // the armed strip is the one on the web under this head
        int repeatCounter = 0;
    };

    void readHost();
    void parseCommands();
    void execute(const QByteArray &command);
    void repeatTick();
    void sendIdentification(const Head &head);
    bool seesArmedStrip(const Head &head, int patchLength) const;
    void send(QByteArray line);
    void scheduleRepeats();
    void trace(const QString &text);

    HeadSimOptions options_;
    InkModel ink_;
    std::mt19937 garble_;
    std::array<Head, 4> heads_ {};
    int masterFd_ = -1;
    int slaveFd_ = -1; // held open so the line keeps its settings and no output is lost early
    QSocketNotifier *notifier_ = nullptr;
    QTimer repeatTimer_;
    QByteArray pending_;
};

} // namespace tintor::headsim
