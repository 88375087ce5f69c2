#pragma once

#include <QByteArray>
#include <QString>

namespace tintor
{

// Outcome of one pipe transaction (connect, write the message, read the reply, close).
struct PipeCallResult {
    enum class Outcome {
        Done, // the message went through; the reply (possibly empty) is in `reply`
        Failed, // no server, or no answer within the time limit
        Raised, // the system reported an error; `errorText` says which
    };
    Outcome outcome = Outcome::Failed;
    QByteArray reply;
    QString errorText;

    bool ok() const { return outcome == Outcome::Done; }
};

// One message per transaction to the OPC server's pipe.
class PipeTransport
{
public:
    virtual ~PipeTransport() = default;
    virtual PipeCallResult call(const QByteArray &message) = 0;
};

} // namespace tintor
