#pragma once
// Which of an agent's conversation files records a message sent from a tab: where the agent went
// on after /clear, /new or /resume, which start or take up another file than the one followed.
#include <atomic>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answers/answers.h"
#include "answers/follow_file.h"

namespace answers {

struct Search {
    Agent agent = Agent::Claude;
    std::string project_folder;      // the tab's project folder
    std::string text;                // the message as sent from the tab; may be a command ("/clear")
    std::uint64_t sent_ms = 0;       // when it was sent, ms since the epoch
    std::vector<std::string> known;  // session ids never to be returned (the tabs' own, the one followed)
    std::string named;               // the session id typed with "/resume <id>": only its file may record it
    auto operator<=>(const Search&) const = default;
};

// Whether a message recorded is the one sent: the same words (white space aside), or one within
// the other when the shorter has at least kWithinChars characters (the agent adds attachments
// around what was typed). A command matches a command entry by its name, its first word.
bool same_message(std::string_view sent, std::string_view recorded);
inline constexpr std::size_t kWithinChars = 16;
// Whether the entry is the search's message: the same message, or its command, written no more
// than kSlackMs before it was sent (an entry without a time, by its file's time).
bool records(const Search& search, const Event& entry, std::uint64_t file_mtime_ms);
// The agent's clock and the file system's differ a little from ours.
inline constexpr std::uint64_t kSlackMs = 2'000;

// One search on the watch's thread: the files that may record the message, each read as it grows.
class Searching {
public:
    Searching(Search search, const std::atomic<bool>* stop) : search_(std::move(search)), stop_(stop) {}
    // Its files' readers hold on to it.
    Searching(const Searching&) = delete;
    Searching& operator=(const Searching&) = delete;

    // Lists the files again and reads what they gained: the session id once exactly one of them
    // records the message. With `changed`, only those of its folders are listed again: the files
    // in the others did not change.
    std::optional<std::string> pass(const std::set<std::filesystem::path>* changed = nullptr);
    // The folders a file that records it is in (as the last full pass found them).
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

    // Codex keeps a day folder per day; a /resume goes on in the file of the day the session began.
    // This many of the newest cover a resume of any session of the last month of working days,
    // while a full pass over them stays within a few milliseconds (40 sessions a day).
    static constexpr std::size_t kCodexDays = 30;

private:
    struct Candidate {
        std::string id;
        std::uint64_t mtime_ms = 0;
        std::optional<FollowFile> file;
        bool records = false;
    };
    struct Listed {
        std::string id;
        std::uint64_t mtime_ms = 0;
    };
    std::vector<std::filesystem::path> all_folders() const;
    // The files of a folder that may record it, by the time they changed and their session ids.
    void list(const std::filesystem::path& folder, std::map<std::filesystem::path, Listed>& out);
    std::optional<std::string> claude_id(std::string_view name) const;
    std::optional<std::string> codex_id(const std::filesystem::path& file, std::uint64_t mtime);

    Search search_;
    const std::atomic<bool>* stop_;
    std::vector<std::filesystem::path> folders_;
    std::map<std::filesystem::path, Candidate> candidates_;
    // Codex files whose first line names another folder, and those that had none whole yet (when).
    std::set<std::filesystem::path> other_projects_;
    std::map<std::filesystem::path, std::uint64_t> unreadable_;
};

}  // namespace answers
