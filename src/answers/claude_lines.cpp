// Lines of a Claude conversation file. A usage limit is an assistant entry marked as an API error
// of the rate-limit kind, with the message shown as its text and the reset in its parameters;
// the agent's own continue after the reset is a meta user entry. A command of its own (/clear) is
// a user entry of tags ("<command-name>/clear</command-name>…"); /clear writes it first in the new
// conversation's file.
#include <nlohmann/json.hpp>

#include "answers/answers.h"
#include "answers/json_fields.h"
#include "utf8_text/utf8_text.h"

namespace answers {

namespace {

// The text blocks of a message's content joined, and whether it holds a tool's result.
struct Content {
    std::string text;
    bool tool_result = false;
};

Content content_of(const nlohmann::json& entry) {
    Content out;
    const nlohmann::json* content = member(member(&entry, "message"), "content");
    if (!content) return out;
    if (content->is_string()) {
        out.text = content->get<std::string>();
        return out;
    }
    if (!content->is_array()) return out;
    for (const auto& block : *content) {
        const std::string kind = string_of(member(&block, "type"));
        if (kind == "tool_result") out.tool_result = true;
        if (kind != "text") continue;
        if (!out.text.empty()) out.text += '\n';
        out.text += string_of(member(&block, "text"));
    }
    return out;
}

bool is_true(const nlohmann::json* value) { return value && value->is_boolean() && value->get<bool>(); }

// The agent's own continue says its limit has reset; other meta entries (caveats, a command's
// output) are the agent's own notes.
bool own_continue_text(std::string_view text) {
    const std::string lower = utf8_text::to_lower(text);
    return lower.find("limit has reset") != std::string::npos;
}

// What stands between <tag> and </tag>; empty when the text has no such pair.
std::string_view tagged(std::string_view text, std::string_view tag) {
    const std::string open = "<" + std::string(tag) + ">";
    const std::string close = "</" + std::string(tag) + ">";
    const std::size_t start = text.find(open);
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::string_view::npos) return {};
    return text.substr(start + open.size(), end - start - open.size());
}

// "/clear", then its arguments, as the command was typed; none for an entry that names none.
std::optional<std::string> command_of(std::string_view text) {
    if (!text.starts_with("<command-")) return std::nullopt;
    const std::string_view name = utf8_text::trim(tagged(text, "command-name"));
    if (name.empty()) return std::nullopt;
    std::string command = name.starts_with("/") ? std::string(name) : "/" + std::string(name);
    if (const std::string_view args = utf8_text::trim(tagged(text, "command-args")); !args.empty())
        command += " " + std::string(args);
    return command;
}

}  // namespace

std::optional<Event> claude_event(std::string_view line) {
    // Most of the file (request shapes, attachments, snapshots) is passed over without a parse.
    if (auto type = plain_type(line); type && *type != "user" && *type != "assistant" && *type != "system")
        return std::nullopt;
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object() || is_true(member(&entry, "isSidechain"))) return std::nullopt;
    const std::string type = string_of(member(&entry, "type"));
    Event event;
    event.at_ms = time_of(member(&entry, "timestamp"));
    // Its other commands (/help, /model) it records as notes of its own, as their dialog closes.
    if (type == "system") {
        if (string_of(member(&entry, "subtype")) != "local_command") return std::nullopt;
        auto command = command_of(utf8_text::trim(string_of(member(&entry, "content"))));
        if (!command) return std::nullopt;
        event.kind = Event::Kind::Command;
        event.text = std::move(*command);
        return event;
    }
    if (type != "user" && type != "assistant") return std::nullopt;
    const Content content = content_of(entry);
    if (type == "assistant") {
        if (is_true(member(&entry, "isApiErrorMessage")) && string_of(member(&entry, "error")) == "rate_limit") {
            event.kind = Event::Kind::Limit;
            event.text = std::string(utf8_text::trim(content.text));
            const nlohmann::json* info = member(member(&entry, "apiErrorParams"), "rate_limit_info");
            event.reset_ms = seconds_as_ms(member(info, "resetsAt"));
        }
        return event;
    }
    if (content.tool_result) return std::nullopt;
    const std::string_view text = utf8_text::trim(content.text);
    if (is_true(member(&entry, "isMeta"))) {
        if (string_of(member(member(&entry, "origin"), "kind")) != "auto-continuation" && !own_continue_text(text))
            return std::nullopt;
        event.kind = Event::Kind::OwnContinue;
        return event;
    }
    if (auto command = command_of(text)) {
        event.kind = Event::Kind::Command;
        event.text = std::move(*command);
        return event;
    }
    // A command's output ("<local-command-stdout>") never reaches the model.
    if (text.empty() || text.starts_with("<") || text.starts_with("Caveat:")) return std::nullopt;
    event.kind = Event::Kind::Sent;
    event.text = std::string(text);
    return event;
}

}  // namespace answers
