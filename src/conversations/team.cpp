// The team file another tool keeps in a project folder: who leads whom, roles, titles.
#include <nlohmann/json.hpp>

#include "conversations/conversations.h"
#include "safe_file/safe_file.h"
#include "utf8_text/utf8_text.h"

namespace conversations {

namespace {

using nlohmann::json;

// A file larger than this makes read_whole fail, and team_of then returns an empty map.
constexpr std::size_t kTeamFileCap = 8'000'000;

// The pointer points into node and is valid only while node lives. It is null when the key is
// absent.
const json* member(const json& node, const char* key) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// A non-empty string under the key, or none.
std::optional<std::string> text_of(const json& node, const char* key) {
    const json* v = member(node, key);
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::string> session_of(const json& node) {
    // workerSessionId wins over sessionId. An empty string counts as absent, so an empty worker id
    // falls back to sessionId.
    if (auto worker = text_of(node, "workerSessionId")) return worker;
    return text_of(node, "sessionId");
}

// Unlike text_of, this returns the trimmed text and treats whitespace only as none.
std::optional<std::string> trimmed(const json& node, const char* key) {
    const json* v = member(node, key);
    if (!v || !v->is_string()) return std::nullopt;
    std::string_view t = utf8_text::trim(v->get_ref<const std::string&>());
    return t.empty() ? std::nullopt : std::optional<std::string>(t);
}

}  // namespace

std::map<std::string, TeamInfo> team_of(const std::filesystem::path& project_folder) {
    std::map<std::string, TeamInfo> team;
    auto text = safe_file::read_whole(project_folder / ".crewboard" / "workspace.json", kTeamFileCap);
    if (!text) return team;
    json doc = json::parse(*text, nullptr, false);
    if (!doc.is_object()) return team;
    auto nodes = doc.find("nodes");
    if (nodes == doc.end() || !nodes->is_array()) return team;

    // The first pass maps each node's "id" to its session. The second pass can then resolve leads
    // given as node ids even when the lead's node comes later.
    std::map<std::string, std::string> session_by_node;
    for (const json& node : *nodes) {
        if (!node.is_object()) continue;
        auto session = session_of(node);
        const json* id = member(node, "id");
        if (session && id && id->is_string()) session_by_node[id->get<std::string>()] = *session;
    }
    for (const json& node : *nodes) {
        if (!node.is_object()) continue;
        auto session = session_of(node);
        if (!session) continue;
        TeamInfo info;
        // A present "masterPaneId" decides, whatever it holds.
        const json* lead_node = member(node, "masterPaneId");
        // parentId is consulted only when masterPaneId is absent. A lead id that is not a string
        // leaves the lead unset.
        if (!lead_node) lead_node = member(node, "parentId");
        if (lead_node && lead_node->is_string()) {
            auto found = session_by_node.find(lead_node->get<std::string>());
            // A node whose lead resolves to its own session gets no lead.
            if (found != session_by_node.end() && found->second != *session) info.lead = found->second;
        }
        info.role = trimmed(node, "workerRole");
        info.title = trimmed(node, "customTitle");
        // When two nodes name the same session, the later node's info replaces the earlier one's.
        team[*session] = std::move(info);
    }
    return team;
}

}  // namespace conversations
