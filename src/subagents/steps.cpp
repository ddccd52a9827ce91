// Transcript steps: what the user asked, what the agent said, the tools it ran, what failed.
#include <string_view>

#include "context/context.h"
#include "safe_file/safe_file.h"
#include "subagents/subagent.h"
#include "utf8_text/utf8_text.h"

namespace subagents {

namespace {

using nlohmann::json;

// Turns a transcript's JSON lines into Steps for the chat view. steps reads at most the last 2 MiB
// through tail_of and skips lines that fail a cheap text prefilter. It parses the remaining lines
// without exceptions and passes each record to steps_of, which picks the user's words, the agent's
// text, labelled tool calls and failed tool results. tool_label builds the tool-call labels, and
// str gives an empty view whenever a key is missing or not a string. Only the newest 400 steps are
// kept.
constexpr std::size_t kTailBytes = 2 * 1024 * 1024;
constexpr std::size_t kMaxSteps = 400;
constexpr std::size_t kPrefilterBytes = 120;

// The string under `key`, or the empty text when it is missing or not a string.
std::string_view str(const json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                                 : std::string_view();
}

// Most lines are tool output and other records; only these are worth parsing.
bool may_give_steps(std::string_view line) {
    // Only the first 120 bytes are searched, so a record whose type or parentUuid comes later is
    // skipped without being parsed.
    std::string_view head = line.substr(0, kPrefilterBytes);
    return head.find(R"("type":"user")") != std::string_view::npos ||
           head.find(R"("type":"assistant")") != std::string_view::npos ||
           head.find(R"("parentUuid")") != std::string_view::npos;
}

}  // namespace

// Unknown tools keep what follows the last "__", so "a__b__c" gives "c". A Bash call without a
// description shows its command's first non-blank line, cut to 80 characters.
std::string tool_label(std::string_view name, const json& input) {
    auto s = [&](const char* key) { return std::string(str(input, key)); };
    if (name == "Read" || name == "Edit" || name == "Write" || name == "NotebookEdit")
        return std::string(name) + " " + context::without_home(s("file_path"));
    if (name == "Bash") {
        std::string description = s("description");
        return "Bash: " + (description.empty() ? one_line(s("command"), 80) : description);
    }
    if (name == "Grep") return "Search \"" + s("pattern") + "\"";
    if (name == "Glob") return "Find files " + s("pattern");
    if (name == "Task" || name == "Agent") return "Start subagent: " + s("description");
    if (name == "WebFetch") return "Read page " + s("url");
    if (name == "WebSearch") return "Web search: " + s("query");
    auto cut = name.rfind("__");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 2));
}

// String content gives a task step only in user records. Array content is read only for user or
// assistant records. Trimmed text items become steps, tool_use items count only from the
// assistant, and tool_result items count only from the user and only when is_error is true.
std::vector<Step> steps_of(const json& record) {
    std::vector<Step> out;
    if (!record.is_object()) return out;
    std::string_view type = str(record, "type");
    auto message = record.find("message");
    if (message == record.end() || !message->is_object()) return out;
    auto content = message->find("content");
    if (content == message->end()) return out;
    if (content->is_string()) {
        // The user's own words, as written (slash commands included).
        if (type == "user") out.push_back({"task", content->get<std::string>()});
        return out;
    }
    if (!content->is_array()) return out;
    const bool assistant = type == "assistant";
    if (!assistant && type != "user") return out;
    for (const json& item : *content) {
        std::string_view kind = str(item, "type");
        if (kind == "text") {
            std::string_view text = utf8_text::trim(str(item, "text"));
            // In a user record, "<…>" items are what the tool inserted, not what the user wrote.
            if (!text.empty() && (assistant || text.front() != '<'))
                out.push_back({assistant ? "text" : "task", std::string(text)});
        } else if (assistant && kind == "tool_use") {
            auto name = item.find("name");
            // A name that is present but not a string gives an empty label.
            std::string_view tool = name == item.end() ? std::string_view("tool") : str(item, "name");
            auto input = item.find("input");
            // A missing input becomes a null json, so every lookup in tool_label gives empty text.
            out.push_back({"tool", tool_label(tool, input == item.end() ? json() : *input)});
        } else if (!assistant && kind == "tool_result") {
            auto error = item.find("is_error");
            if (error != item.end() && error->is_boolean() && error->get<bool>())
                out.push_back({"result", "\u26a0 that step failed"});
        }
    }
    return out;
}

std::vector<Step> steps(const std::filesystem::path& transcript) {
    auto text = tail_of(transcript, kTailBytes);
    if (!text) return {};
    std::vector<Step> out;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!may_give_steps(line)) continue;
        // The false argument makes a malformed line a discarded value instead of an exception.
        json record = json::parse(line, nullptr, false);
        if (record.is_discarded()) continue;
        for (Step& step : steps_of(record)) out.push_back(std::move(step));
    }
    // For example, 450 steps keep the last 400 and drop the first 50.
    if (out.size() > kMaxSteps) out.erase(out.begin(), out.end() - kMaxSteps);
    return out;
}

}  // namespace subagents
