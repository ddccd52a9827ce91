// Dropped files and the explorer's path inserts: typed into one tab, once, shell-quoted.
#include "app/drops.h"

#include "app/quillmesh.h"
#include "process/shell_quote.h"
#include "term/terminal.h"

namespace app {

namespace {

bool contains_with_edges(const gui::Rect& r, float x, float y) {
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

}  // namespace

std::optional<std::uint64_t> drop_target(const std::vector<DropTarget>& targets,
                                         std::optional<std::pair<float, float>> at, bool must_hit,
                                         std::optional<std::uint64_t> focused, std::optional<std::uint64_t> active) {
    if (at)
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if (contains_with_edges(it->rect, at->first, at->second)) return it->tab;
    if (must_hit) return std::nullopt;
    return focused ? focused : active;
}

std::string message_with_paths(std::string_view message, std::string_view joined_paths) {
    std::string out(message);
    if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
    out += joined_paths;
    out += ' ';
    return out;
}

void Quillmesh::drops(gui::FrameInput& input) {
    std::vector<DropTarget> targets = std::move(drop_targets);
    drop_targets.clear();

    // Paths keep their bytes: a name that is not UTF-8 is quoted byte for byte, so the word
    // still names the file that was dropped.
    std::vector<std::string> words;
    std::optional<std::pair<float, float>> at;
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        gui::Event& e = input.events[i];
        if (e.kind != gui::EventKind::Drop || e.consumed) continue;
        input.consume(i);
        for (const std::string& path : e.paths)
            if (!path.empty()) words.push_back(shell_escape_path(path));
        at = input.pointer_known ? std::pair(input.pointer_x, input.pointer_y) : std::pair(e.x, e.y);
    }
    bool must_hit = false;
    if (pending_path_insert) {
        PathInsert insert = std::move(*pending_path_insert);
        pending_path_insert.reset();
        words.clear();
        if (!insert.path.empty()) words.push_back(shell_escape_path(insert.path));
        at = insert.at;
        must_hit = at.has_value();
    }
    if (words.empty()) return;

    // Without a place, only a tab on screen takes the paths.
    auto target = drop_target(targets, at, must_hit, focused_tab(), shown_active_tab());
    if (!target) return;
    Tab* tab = find_tab(*target);
    if (!tab) return;

    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    // The chat view shows the message box without the tab's flag, and has no terminal to paste to.
    std::size_t p = 0;
    find_tab(*target, &p);
    bool to_box = tab->compose || chat_steps(*tab, projects[p]).has_value();
    if (tab->terminal) {
        if (to_box) {
            tab->message.set_text(message_with_paths(tab->message.utf8(), joined));
            compose_focus = true;
        } else {
            tab->terminal->paste(joined + " ");
        }
    }
    focus_request = *target;
    if (repaint_) repaint_->request();
}

}  // namespace app
