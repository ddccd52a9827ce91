#include <nlohmann/json.hpp>

#include "context/context.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace context {

namespace {

// Sessions run to tens of megabytes, mostly tool output; only the newest part is ever shown.
constexpr std::size_t kReadCap = 16 * 1024 * 1024;
constexpr std::size_t kMaxChars = 50000;

struct Block {
    bool assistant = false;
    std::string text;
};

// The message text of one line, or empty when the line gives no block.
std::string message_text(const nlohmann::json& line) {
    const auto message = line.find("message");
    if (message == line.end() || !message->is_object()) return {};
    const auto content = message->find("content");
    if (content == message->end()) return {};
    std::string text;
    if (content->is_string()) {
        text = content->get<std::string>();
    } else if (content->is_array()) {
        bool first = true;
        for (const auto& item : *content) {
            if (!item.is_object() || item.value("type", nlohmann::json()) != "text") continue;
            auto t = item.find("text");
            if (t == item.end() || !t->is_string()) continue;
            if (!first) text += '\n';
            text += t->get_ref<const std::string&>();
            first = false;
        }
    }
    std::string trimmed(utf8_text::trim(text));
    // Meta lines (slash commands, their output, the caveat the agent inserts) are not conversation.
    if (trimmed.starts_with("<") || trimmed.starts_with("Caveat:")) return {};
    return trimmed;
}

struct Blocks {
    std::vector<Block> list;
    bool cut = false;
};

std::optional<Blocks> read_blocks(std::string_view project_folder, std::string_view session_id) {
    auto dir = sessions_dir(project_folder);
    // An id is a file name; one with "/" or ".." would reach outside the folder.
    if (!dir || !session_safe(session_id)) return std::nullopt;
    auto file = safe_file::read_tail(*dir / (std::string(session_id) + ".jsonl"), kReadCap);
    if (!file) return std::nullopt;
    Blocks blocks;
    blocks.cut = file->cut;
    std::string_view rest = file->text;
    // A cut file starts inside a line; that piece is not JSON.
    if (file->cut) rest.remove_prefix(std::min(rest.size(), rest.find('\n')));
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A line cut by a write in progress, or not JSON at all, is skipped on its own.
        auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_object()) continue;
        if (json.value("isSidechain", nlohmann::json()) == true) continue;
        auto type = json.value("type", nlohmann::json());
        bool assistant = type == "assistant";
        if (!assistant && type != "user") continue;
        std::string text = message_text(json);
        if (text.empty()) continue;
        if (assistant && !blocks.list.empty() && blocks.list.back().assistant)
            blocks.list.back().text += "\n" + text;
        else
            blocks.list.push_back({assistant, std::move(text)});
    }
    return blocks;
}

}  // namespace

std::optional<std::string> transcript(std::string_view project_folder, std::string_view session_id) {
    auto blocks = read_blocks(project_folder, session_id);
    if (!blocks || blocks->list.empty()) return std::nullopt;
    std::string out;
    for (const auto& block : blocks->list) {
        if (!out.empty()) out += "\n\n";
        out += block.assistant ? "ASSISTANT: " : "USER: ";
        out += block.text;
    }
    if (!blocks->cut && utf8_text::length(out) <= kMaxChars) return out;
    return "\u2026 (older conversation truncated)\n\n" + std::string(utf8_text::last_chars(out, kMaxChars));
}

std::optional<std::string> last_reply(std::string_view project_folder, std::string_view session_id) {
    // Taken from the blocks, not by searching the joined text, so a user message that quotes
    // "ASSISTANT: " cannot pose as the reply.
    auto blocks = read_blocks(project_folder, session_id);
    if (!blocks) return std::nullopt;
    for (auto it = blocks->list.rbegin(); it != blocks->list.rend(); ++it)
        if (it->assistant) return it->text;
    return std::nullopt;
}

}  // namespace context
