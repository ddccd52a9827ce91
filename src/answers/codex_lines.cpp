// Lines of a Codex conversation file. A turn that ends at a usage limit ends with an error whose
// message is the one shown; the resets of its limits come in the token counts before it.
#include <nlohmann/json.hpp>

#include "answers/answers.h"
#include "answers/json_fields.h"
#include "limits/limits.h"
#include "utf8_text/utf8_text.h"

namespace answers {

namespace {

// The text blocks of a response item's content joined.
std::string item_text(const nlohmann::json* payload) {
    const nlohmann::json* content = member(payload, "content");
    if (content && content->is_string()) return content->get<std::string>();
    std::string text;
    if (!content || !content->is_array()) return text;
    for (const auto& block : *content) {
        const std::string t = string_of(member(&block, "text"));
        if (t.empty()) continue;
        if (!text.empty()) text += '\n';
        text += t;
    }
    return text;
}

// The reset of the window nearest its end (the one a limit is reached in), as the latest token
// count has them; 0 when it has none.
void read_rates(const nlohmann::json* rates, CodexRates& out) {
    if (!rates || !rates->is_object()) return;
    double most = -1;
    std::uint64_t reset = 0;
    for (const char* name : {"primary", "secondary"}) {
        const nlohmann::json* window = member(rates, name);
        const nlohmann::json* used = member(window, "used_percent");
        const std::uint64_t at = seconds_as_ms(member(window, "resets_at"));
        if (!used || !used->is_number() || !at) continue;
        const double percent = used->get<double>();
        if (percent > most || (percent == most && at > reset)) {
            most = percent;
            reset = at;
        }
    }
    out.reset_ms = reset;
}

// An error that ended a turn: a usage limit when its message tells one was reached.
Event error_event(const nlohmann::json* error, const CodexRates& rates) {
    Event event;
    const std::string message = error && error->is_string() ? error->get<std::string>() : string_of(member(error, "message"));
    const bool usage = string_of(member(error, "codex_error_info")) == "usage_limit_exceeded";
    if (!usage && !limits::tells_limit_reached(utf8_text::to_lower(message))) return event;
    event.kind = Event::Kind::Limit;
    event.text = std::string(utf8_text::trim(message));
    event.reset_ms = seconds_as_ms(member(error, "resets_at"));
    if (!event.reset_ms) event.reset_ms = rates.reset_ms;
    return event;
}

std::optional<Event> event_message(const nlohmann::json* payload, CodexRates& rates) {
    const std::string type = string_of(member(payload, "type"));
    if (type == "token_count") {
        read_rates(member(payload, "rate_limits"), rates);
        return std::nullopt;
    }
    if (type == "user_message") {
        const std::string text(utf8_text::trim(string_of(member(payload, "message"))));
        if (text.empty()) return std::nullopt;
        return Event{Event::Kind::Sent, 0, text};
    }
    if (type == "agent_message") return Event{};
    if (type == "error") return error_event(member(payload, "message"), rates);
    if (type == "task_complete") {
        if (const nlohmann::json* error = member(payload, "error"); error && !error->is_null())
            return error_event(error, rates);
        return Event{};
    }
    return std::nullopt;
}

std::optional<Event> response_item(const nlohmann::json* payload) {
    const std::string type = string_of(member(payload, "type"));
    if (type == "function_call" || type == "custom_tool_call" || type == "local_shell_call") return Event{};
    if (type != "message") return std::nullopt;
    const std::string role = string_of(member(payload, "role"));
    if (role == "assistant") return Event{};
    if (role != "user") return std::nullopt;
    const std::string text(utf8_text::trim(item_text(payload)));
    // The instructions and the environment the tool hands the model at the start of a session.
    if (text.empty() || text.starts_with("<")) return std::nullopt;
    return Event{Event::Kind::Sent, 0, text};
}

}  // namespace

std::optional<Event> codex_event(std::string_view line, CodexRates& rates) {
    // The session's settings and context, its token records: passed over without a parse.
    if (auto type = plain_type(line); type && *type != "event_msg" && *type != "response_item") return std::nullopt;
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    const std::string type = string_of(member(&entry, "type"));
    const nlohmann::json* payload = member(&entry, "payload");
    std::optional<Event> event;
    if (type == "event_msg") event = event_message(payload, rates);
    else if (type == "response_item") event = response_item(payload);
    if (event) event->at_ms = time_of(member(&entry, "timestamp"));
    return event;
}

}  // namespace answers
