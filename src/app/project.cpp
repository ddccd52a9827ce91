/*
 * Builds Project records in three ways: from a folder path, named by folder_name; from a
 * ProjectSave, copying each field and rebuilding its tabs; and back into a ProjectSave for
 * writing, with the board passed through board::sanitise. clamp_active_tab keeps active_tab within
 * the tabs after loading, and find_tab looks a tab up by its id.
 */
#include "app/project.h"

#include <algorithm>

#include "utf8_text/utf8_text.h"

namespace app {

std::string folder_name(const std::string& path) {
    // Trailing slashes and "." components name nothing of their own.
    std::string_view rest = path;
    while (true) {
        while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        if (rest == "." || rest.ends_with("/.")) {
            rest.remove_suffix(1);
            continue;
        }
        break;
    }
    // Without a '/', rfind gives npos and npos + 1 wraps to 0, so all of rest is taken; for
    // example "a/b/./" trims to "a/b" and gives "b".
    std::string_view last = rest.substr(rest.rfind('/') + 1);
    // An empty last part, as from "/", or ".." names no folder, so the whole path is used instead.
    if (last.empty() || last == "..") return utf8_text::to_valid(path);
    return utf8_text::to_valid(last);
}

Project Project::for_folder(const std::string& path) {
    Project p;
    p.name = folder_name(path);
    p.path = path;
    return p;
}

Project Project::from_save(const ProjectSave& s) {
    Project p;
    p.name = s.name;
    p.path = s.path;
    for (const auto& tab : s.tabs) p.tabs.push_back(Tab::from_save(tab));
    // The saved index is 64-bit; it is capped to size_t before clamp_active_tab brings it within
    // the tabs.
    p.active_tab = std::size_t(std::min<std::uint64_t>(s.active_tab, SIZE_MAX));
    p.clamp_active_tab();
    p.grid = s.grid;
    p.pinned = s.pinned;
    p.color = s.color;
    p.closed = s.closed;
    p.muted = s.muted;
    p.canvas = s.canvas;
    p.board = s.board;
    return p;
}

ProjectSave Project::to_save() const {
    ProjectSave s;
    s.name = name;
    s.path = path;
    s.tabs.reserve(tabs.size());
    for (const auto& tab : tabs) s.tabs.push_back(tab.to_save());
    s.active_tab = active_tab;
    s.grid = grid;
    s.pinned = pinned;
    s.color = color;
    s.closed = closed;
    s.muted = muted;
    s.canvas = canvas;
    s.board = board;
    board::sanitise(s.board);
    return s;
}

void Project::clamp_active_tab() {
    if (tabs.empty())
        active_tab = 0;
    else if (active_tab >= tabs.size())
        active_tab = tabs.size() - 1;
}

Tab* Project::find_tab(std::uint64_t id) {
    auto it = std::find_if(tabs.begin(), tabs.end(), [id](const Tab& t) { return t.id == id; });
    return it == tabs.end() ? nullptr : &*it;
}

}  // namespace app
