#include "targets.h"
#include "workers/rpc.h"

namespace fuzz {

// Tool calls are answered at once, alternately with JSON, a refusal and no answer in time.
void rpc(std::string_view data) {
    int turn = 0;
    workers::HandOver hand_over = [&](workers::Call&& call) {
        workers::Handover h;
        switch (turn++ % 4) {
            case 0: h.answer = workers::Answer(nlohmann::json{{"ok", call.name}}); break;
            case 1: h.answer = workers::Answer(std::string("refused")); break;
            case 2: h.closing = true; break;
            default: break;
        }
        return h;
    };
    workers::Cancelled cancelled = [](const nlohmann::json& request_id) { (void)request_id.dump(); };
    (void)workers::answer_body(data, 7, hand_over, cancelled);
}

}  // namespace fuzz
