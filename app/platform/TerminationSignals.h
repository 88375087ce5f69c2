#pragma once

#include <QObject>

class QSocketNotifier;

namespace tintor
{

// SIGTERM and SIGINT as an ordinary event: the handler only writes one byte into a socket pair,
// and requested() is emitted from the event loop that reads it, where the program may end its
// work as its own "Exit" does. One instance per process; once it is gone the signals have their
// default action again.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the socket pair or the handler could not be set up (the signals then keep their
    // default action).
    bool installed() const { return installed_; }

signals:
    // Emitted once per signal received; the number of the signal.
    void requested(int signal);

private:
    void readSignal();

    QSocketNotifier *notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace tintor
