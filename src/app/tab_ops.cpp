// Making, forking, closing tabs and switching their chat view.
#include <filesystem>

#include "app/quillmesh.h"

namespace app {

namespace {

std::string_view title_word(TabKind kind) {
    switch (kind) {
        case TabKind::Claude:
            return "Claude";
        case TabKind::Shell:
            return "Terminal";
        case TabKind::Codex:
            return "Codex";
    }
    // Reached only by a value outside the enum.
    return "Claude";
}

}  // namespace

// Projects are searched in order and the first match wins. `project`, when given, gets that
// project's index. It is left untouched when nothing is found.
Tab* Quillmesh::find_tab(std::uint64_t id, std::size_t* project) {
    for (std::size_t i = 0; i < projects.size(); ++i)
        if (Tab* tab = projects[i].find_tab(id)) {
            if (project) *project = i;
            return tab;
        }
    return nullptr;
}

void Quillmesh::show_notice(std::string text) { notice = Notice{std::move(text), now()}; }

void Quillmesh::new_tab(TabKind kind) {
    if (active >= projects.size()) return;
    Project& project = projects[active];
    // A new tab reopens its project.
    project.closed = false;
    std::size_t same_kind = 0;
    for (const auto& tab : project.tabs) same_kind += tab.kind == kind;

    Tab tab;
    tab.id = next_id++;
    tab.kind = kind;
    // Numbered by the tabs of the same kind already in the project: with two Claude tabs, the new
    // one is "Claude 3".
    tab.title = std::string(title_word(kind)) + " " + std::to_string(same_kind + 1);
    // A shell tab starts without the message box.
    tab.compose = kind != TabKind::Shell;
    project.tabs.push_back(std::move(tab));
    project.active_tab = project.tabs.size() - 1;

    compose_focus = false;
    hand_keys_to(project.tabs.back().id);
    save();
}

void Quillmesh::fork_tab(std::uint64_t id) {
    std::size_t p = 0;
    Tab* source = find_tab(id, &p);
    if (!source) return;

    bool has_transcript = false;
    // Forking needs the Claude session's file, "<id>.jsonl", in the project's sessions directory.
    // The error-code form of exists makes a failed check count as no file rather than throw.
    if (source->kind == TabKind::Claude && source->session_id && services_.sessions_dir) {
        if (auto dir = services_.sessions_dir(projects[p].path)) {
            std::error_code ec;
            has_transcript = std::filesystem::exists(*dir / (*source->session_id + ".jsonl"), ec);
        }
    }
    if (!has_transcript) {
        show_notice("Nothing to fork yet: this needs a Claude tab with at least one message.");
        return;
    }
    std::optional<std::string> session = services_.new_uuid ? services_.new_uuid() : std::nullopt;
    // No uuid service, or no uuid: nothing happens and no notice is shown.
    if (!session) return;

    Tab fork;
    fork.id = next_id++;
    fork.title = source->display_title() + " (fork)";
    fork.custom_title = true;
    fork.kind = TabKind::Claude;
    fork.session_id = std::move(session);
    fork.fork_of = source->session_id;
    fork.rtl = source->rtl;
    fork.compose = true;

    Project& project = projects[p];
    // The source's index is taken before the insert, which may reallocate and leave `source`
    // dangling. The fork lands right after its source.
    auto at = project.tabs.begin() + (source - project.tabs.data()) + 1;
    at = project.tabs.insert(at, std::move(fork));
    project.active_tab = std::size_t(at - project.tabs.begin());
    hand_keys_to(at->id);
    save();
}

void Quillmesh::close_tab(std::uint64_t id) {
    // The workers and the call are told before the lookup, even when no tab has this id.
    if (workers) workers->forget(id);
    if (call && call->tab == id) call->send(voice::Cmd::End);
    std::size_t p = 0;
    if (Tab* tab = find_tab(id, &p)) {
        Project& project = projects[p];
        const auto index = std::size_t(tab - project.tabs.data());
        project.tabs.erase(project.tabs.begin() + std::ptrdiff_t(index));
        // A tab before the shown one went: the same tab stays shown, so the keys stay where the
        // user looks.
        if (index < project.active_tab) --project.active_tab;
        // Closing the shown tab, or the last one, can leave active_tab at or past the end;
        // clamp_active_tab takes that case.
        project.clamp_active_tab();
    }
    // Cleared so the maximized id never names a closed tab.
    if (maximized == id) maximized.reset();
    refocus_shown_tab();
    save();
}

void Quillmesh::toggle_chat_view(std::uint64_t id) {
    Tab* tab = find_tab(id);
    if (!tab) return;
    if (tab->kind != TabKind::Claude) {
        show_notice("Chat View works in Claude tabs.");
        return;
    }
    tab->transcript = !tab->transcript;
    // Only turning the view on sends the keys to the message box; turning it off leaves focus
    // where it is.
    if (tab->transcript) {
        focus_request = id;
        compose_focus = true;
    }
    save();
}

}  // namespace app
