// Finding a project's other conversations and their titles.
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "context/context.h"
#include "conversations/conversations.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace conversations {

namespace {

using nlohmann::json;

// This age limit applies only to sessions outside the team file. A team member is kept however old
// its transcript is.
constexpr std::uint64_t kRecentMs = 604'800'000;  // 7 days
// The limit holds for team members too. The check is "<", so a file of exactly 2,000 bytes is
// kept.
constexpr std::uint64_t kMinLength = 2'000;       // shorter ones were opened and left
// The cap is applied after sorting, so team members take the places first. Titles are read only
// for the sessions that remain.
constexpr std::size_t kMaxConvs = 40;
// This many bytes are read from the end of the transcript when looking for a title record. A title
// record written earlier than that window is not seen.
constexpr std::size_t kTitleTail = 196'608;
// This many bytes are read from the start of the transcript when looking for the first user
// message.
constexpr std::size_t kFirstMessageHead = 49'152;
constexpr std::size_t kTitleChars = 70;

// For the project's own folder, worktree is empty. For a worktree's folder it holds the folder's
// label, which is copied into every Conv found there.
struct Folder {
    std::filesystem::path path;
    std::optional<std::string> worktree;
};

// The team flag marks a session named in the team file. It exempts the session from the age limit
// and sorts it first.
struct Candidate {
    Conv conv;
    bool team = false;
};

// The project's sessions folder, then its worktrees' folders beside it ("<name>--<label>").
std::vector<Folder> folders_of(const std::filesystem::path& sessions) {
    // The project's own folder always comes first and has no worktree.
    std::vector<Folder> out{{sessions, std::nullopt}};
    // Example: for a sessions folder "proj", the prefix is "proj--". A sibling "proj--tmp" gets
    // the label "tmp".
    const std::string prefix = utf8_text::to_valid(sessions.filename().string()) + "--";
    safe_file::FolderScan scan(sessions.parent_path());
    while (auto entry = scan.next()) {
        std::string name = utf8_text::to_valid(*entry);
        if (!name.starts_with(prefix)) continue;
        std::string label = name.substr(prefix.size());
        // rfind lets the last "worktrees-" win, and 10 is its length. Example: "x-worktrees-feat"
        // becomes "feat".
        if (auto cut = label.rfind("worktrees-"); cut != std::string::npos) label.erase(0, cut + 10);
        // The path is built from the raw entry rather than the repaired name, so a folder whose
        // name is not valid UTF-8 is still reached.
        out.push_back({sessions.parent_path() / std::string(*entry), std::move(label)});
    }
    return out;
}

// Lines of a text, "\r" before a line feed dropped.
template <class F>
void each_line(std::string_view text, F&& f) {
    // A last line without a line feed is still passed on, and a text ending in "\n" yields no
    // empty final line. Example: "a\r\n\nb" yields "a", "", "b".
    while (!text.empty()) {
        std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(text.size(), line.size() + 1));
        if (line.ends_with('\r')) line.remove_suffix(1);
        f(line);
    }
}

// The newest title record in the file's tail.
std::optional<std::string> title_record(const std::filesystem::path& path) {
    // The tail usually starts mid-line. That partial first line fails to parse, or lacks the keys,
    // and is skipped.
    auto tail = read_range(path, true, kTitleTail);
    if (!tail) return std::nullopt;
    std::vector<std::string_view> lines;
    each_line(*tail, [&](std::string_view line) {
        // A cheap substring filter, so only likely title records are parsed as JSON.
        if (line.find("\"custom-title\"") != std::string_view::npos ||
            line.find("\"ai-title\"") != std::string_view::npos)
            lines.push_back(line);
    });
    // The walk starts at the last kept line so the newest record wins. A line that fails to parse,
    // or whose title is blank after trimming, falls back to an earlier one.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        json record = json::parse(*it, nullptr, false);
        if (!record.is_object()) continue;
        // Within one record, customTitle is preferred. When customTitle is present but not a
        // string, aiTitle is not tried and the record is skipped.
        auto value = record.find("customTitle");
        if (value == record.end()) value = record.find("aiTitle");
        if (value == record.end() || !value->is_string()) continue;
        std::string_view t = utf8_text::trim(value->get_ref<const std::string&>());
        if (!t.empty()) return std::string(t);
    }
    return std::nullopt;
}

// The first line of the first message the user wrote.
std::optional<std::string> first_message(const std::filesystem::path& path) {
    auto head = read_range(path, false, kFirstMessageHead);
    if (!head) return std::nullopt;
    std::optional<std::string> found;
    each_line(*head, [&](std::string_view line) {
        // Once a title is found, every later line returns at once without being parsed.
        if (found) return;
        json record = json::parse(line, nullptr, false);
        // A missing "type" gives null, which never equals "user". Sidechain records are passed
        // over.
        if (!record.is_object() || record.value("type", json()) != "user" ||
            record.value("isSidechain", json()) == true)
            return;
        auto message = record.find("message");
        if (message == record.end() || !message->is_object()) return;
        auto content = message->find("content");
        if (content == message->end()) return;
        std::string text;
        if (content->is_string()) {
            text = content->get<std::string>();
        } else if (content->is_array()) {
            bool first = true;
            for (const json& item : *content) {
                if (!item.is_object()) continue;
                auto t = item.find("text");
                if (t == item.end() || !t->is_string()) continue;
                if (!first) text += ' ';
                text += t->get_ref<const std::string&>();
                first = false;
            }
        } else {
            return;
        }
        std::string_view t = utf8_text::trim(text);
        // Blank messages and those starting with "<" or "Caveat:" are skipped, so the search goes
        // on to the next user message.
        if (t.empty() || t.starts_with("<") || t.starts_with("Caveat:")) return;
        // Only the first line is kept, cut to kTitleChars characters. Example: "Fix login\nmore"
        // gives "Fix login".
        found = std::string(utf8_text::first_chars(t.substr(0, t.find('\n')), kTitleChars));
    });
    return found;
}

}  // namespace

std::optional<std::string> read_range(const std::filesystem::path& path, bool from_end, std::size_t n) {
    std::optional<std::string> bytes;
    if (from_end) {
        // read_tail returns a structure holding the text, while read_head returns the bytes
        // directly.
        if (auto tail = safe_file::read_tail(path, n)) bytes = std::move(tail->text);
    } else {
        bytes = safe_file::read_head(path, n);
    }
    if (!bytes) return std::nullopt;
    // A cut at either edge can split a multibyte character. to_valid replaces the broken part
    // rather than failing.
    return utf8_text::to_valid(*bytes);
}

std::vector<Conv> scan(const std::string& project_folder, const std::vector<std::string>& open_ids,
                       const std::vector<Conv>& previous, std::uint64_t now_ms) {
    const auto team = team_of(project_folder);
    auto sessions = context::sessions_dir(project_folder);
    // Without a sessions folder, the result is empty even when the team file names sessions.
    if (!sessions) return {};

    std::vector<Candidate> candidates;
    for (const Folder& folder : folders_of(*sessions)) {
        safe_file::FolderScan scan(folder.path);
        while (auto entry = scan.next()) {
            std::filesystem::path file = folder.path / std::string(*entry);
            if (file.extension() != ".jsonl") continue;
            std::string id = utf8_text::to_valid(file.stem().string());
            if (std::find(open_ids.begin(), open_ids.end(), id) != open_ids.end()) continue;
            // Regular files only: a folder or device named like a session is none.
            struct stat st {};
            // stat follows links, so a link to a regular transcript counts as one.
            if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            Candidate c;
            c.conv.modified_ms = safe_file::mtime_ms(st);
            c.conv.length = std::uint64_t(st.st_size);
            c.team = team.contains(id);
            // The age is clamped to 0 for a file stamped after now_ms, so such a file counts as
            // recent.
            std::uint64_t age = now_ms > c.conv.modified_ms ? now_ms - c.conv.modified_ms : 0;
            if (!c.team && age > kRecentMs) continue;
            if (c.conv.length < kMinLength) continue;
            c.conv.id = std::move(id);
            c.conv.path = std::move(file);
            c.conv.worktree = folder.worktree;
            candidates.push_back(std::move(c));
        }
    }
    // The sort is stable and puts team members first, then the most recently modified. Equal times
    // keep the order of the folder scan.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.team != b.team) return a.team;
        return a.conv.modified_ms > b.conv.modified_ms;
    });
    if (candidates.size() > kMaxConvs) candidates.resize(kMaxConvs);

    std::vector<Conv> out;
    for (Candidate& c : candidates) {
        Conv& conv = c.conv;
        // A previous title is reused only when both the id and the length match. A transcript that
        // grew has its title read again.
        auto same = std::find_if(previous.begin(), previous.end(),
                                 [&](const Conv& p) { return p.id == conv.id && p.length == conv.length; });
        if (same != previous.end()) {
            conv.title = same->title;
        } else if (auto title = title_record(conv.path)) {
            conv.title = std::move(*title);
        } else if (auto message = first_message(conv.path)) {
            conv.title = std::move(*message);
        } else {
            // This fallback keeps the title non-empty when no record or usable message is found.
            conv.title = "Conversation";
        }
        if (auto member = team.find(conv.id); member != team.end()) {
            conv.lead = member->second.lead;
            conv.role = member->second.role;
            // The team file's title overrides every other source, including a reused one. Lead and
            // role are set afresh on each scan.
            if (member->second.title) conv.title = *member->second.title;
        }
        out.push_back(std::move(conv));
    }
    return out;
}

}  // namespace conversations
