#pragma once

#include "PipeRecordParser.h"

#include <QByteArray>
#include <optional>

namespace opcserver
{

// The reply rules of the pipe, one received message at a time. Holds the last reply and the
// last record that parsed. Lives on the listener's thread.
class PipeConversation
{
public:
    enum class Action {
        Drop, // empty text: no reply, nothing changes
        Clear, // "CLEAR": empty the store; the reply stays the previous one
        Record, // a record that parsed: reply "OK", then store it
        Rejected, // anything else: reply "Error"
    };
    struct Step {
        Action action = Action::Drop;
        QByteArray reply; // empty: nothing is written
        PipeRecord record; // for Action::Record
    };

    // The step for the text of a message (see pipeMessageText).
    Step answer(const QByteArray &text);

    const QByteArray &lastReply() const { return lastReply_; }
    const std::optional<PipeRecord> &lastRecord() const { return lastRecord_; }

private:
    QByteArray lastReply_;
    std::optional<PipeRecord> lastRecord_;
};

} // namespace opcserver
