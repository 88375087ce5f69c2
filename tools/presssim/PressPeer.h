#pragma once

#include "PseudoTerminal.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <optional>

namespace tintor::presssim
{

// One result line from Tintor as the press reads it: seven fields separated by blanks, the density
// with two decimals and a '.' or ',' as decimal separator.
struct ReceivedRecord {
    int ink = 0;
    int head = 0;
    int patch = 0;
    int densityHundredths = 0;
    int difference = 0;
    long long sheet = 0;
    long long colour = 0;
};
std::optional<ReceivedRecord> ParseRecordLine(const QByteArray &line);

struct PressPeerOptions {
    QString link; // a link to the terminal; empty: none
    int valuesEvery = 0; // ms between two sets of anilox, cylinder and viscosity values; 0: none
    int units = 4; // colour units the values are sent for
    bool connect = false; // ask "CONNECT" once at the start
    bool trace = false; // every received line on standard error
};

// The press on the other end of Tintor's serial channel: reads the result lines, answers nothing
// to them, and reports each on standard output ("RECORD ink head patch density difference sheet
// colour", "CONNECTED ...", "TEST", "BAD <line>"); sends anilox, cylinder and viscosity values and
// "CONNECT" on request or on its own timer.
class PressPeer : public QObject
{
    Q_OBJECT
public:
    explicit PressPeer(const PressPeerOptions &options, QObject *parent = nullptr);
    ~PressPeer() override;

    bool start(QString &path, QString &error);
    // A control line: "connect", "value ANI|CYL|VIS UNIT DIGIT VALUE", "raw TEXT" (sent as it is,
    // "\r" and "\n" written as such), "quit".
    void control(const QString &line);
    void sendLine(const QByteArray &line);
    QString summary() const;

private:
    void readHost();
    void handleLine(const QByteArray &line);
    void sendValues();
    void write(const QByteArray &bytes);

    PressPeerOptions options_;
    tools::PseudoTerminal terminal_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer valuesTimer_;
    QByteArray received_;
    int round_ = 0;
    int records_ = 0;
    int bad_ = 0;
};

} // namespace tintor::presssim
