#include "answers/answers.h"

#include <algorithm>

namespace answers {

void Latest::add(const Event& event) {
    if (!first_ms) first_ms = event.at_ms;
    last_entry_ms = std::max(last_entry_ms, event.at_ms);
    switch (event.kind) {
        case Event::Kind::Limit:
            answers = true;
            answer.reset();
            // Written twice for one turn (an error, then the end of the turn): the first stands,
            // the second may know more. Another limit answers something sent after the first.
            if (limit && !sent && !own_continue) {
                if (!event.text.empty()) limit->text = event.text;
                if (event.reset_ms) limit->reset_ms = event.reset_ms;
                return;
            }
            limit = event;
            sent.reset();
            own_continue.reset();
            return;
        case Event::Kind::Answer:
            answers = true;
            // What went since the limit stays: whether the agent went on by itself shows however
            // many entries its answer takes.
            limit.reset();
            answer = event;
            return;
        case Event::Kind::Sent:
            last_sent_ms = std::max(last_sent_ms, event.at_ms);
            if (limit && !sent) sent = event;
            return;
        case Event::Kind::OwnContinue:
            if (limit && !own_continue) own_continue = event;
            return;
        case Event::Kind::Command:
            // Typed in the tab and recorded, but no message to the agent: nothing answers it.
            last_sent_ms = std::max(last_sent_ms, event.at_ms);
            return;
    }
}

}  // namespace answers
