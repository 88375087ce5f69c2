/*
 * Maps one message text to a step and updates the remembered reply. A parsed record also becomes
 * lastRecord_.
 */
#include "PipeConversation.h"

namespace opcserver
{

PipeConversation::Step PipeConversation::answer(const QByteArray &text)
{
    Step step;
    if (text.isEmpty())
        return step;
    if (text == "CLEAR") {
        step.action = Action::Clear;
        // CLEAR leaves lastReply_ unchanged, so a CLEAR as the first message has an empty reply
        // and nothing is written.
        step.reply = lastReply_;
        return step;
    }
    if (const auto record = ParsePipeRecord(text)) {
        step.action = Action::Record;
        step.record = *record;
        lastRecord_ = *record;
        lastReply_ = QByteArrayLiteral("OK");
    } else {
        step.action = Action::Rejected;
        lastReply_ = QByteArrayLiteral("Error");
    }
    step.reply = lastReply_;
    return step;
}

} // namespace opcserver
