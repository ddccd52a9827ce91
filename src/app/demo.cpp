// Screenshot mode's settings from the environment and its demo scene: three projects, four tabs
// with recorded screens, two sub-agents and a call in progress. Nothing runs and nothing is saved.
#include <cstdlib>
#include <string_view>

#include "app/demo.h"
#include "app/demo_screens.h"
#include "app/quillmesh.h"
#include "term/terminal.h"

namespace app {

namespace {

// Most demo switches below test only whether a variable is set.
const char* env(const char* name) { return std::getenv(name); }

// Compares ASCII letters case-insensitively; all other bytes must match exactly, and different
// lengths never match.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Adding 32 maps 'A'..'Z' to 'a'..'z'.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Builds a tab with a fixed custom title and a terminal playing the recorded `screen`.
Tab demo_tab(std::uint64_t id, std::string title, TabKind kind, bool compose, const std::string& screen,
             std::uint64_t now_ms) {
    Tab tab;
    tab.id = id;
    tab.title = std::move(title);
    tab.kind = kind;
    tab.custom_title = true;
    tab.rtl = true;
    tab.compose = compose;
    tab.terminal = term::Terminal::demo(screen);
    tab.terminal->set_last_output_ms(now_ms - 60'000);  // idle: its output is a minute old
    return tab;
}

// Both id and description take the title; the sub-agent started 95 s before `now_ms` and was last
// modified at it.
subagents::SubAgent demo_subagent(std::string title, bool running, std::string step, std::uint64_t now_ms) {
    subagents::SubAgent s;
    s.id = title;
    s.description = std::move(title);
    s.agent_type = "general-purpose";
    s.current = std::move(step);
    s.transcript = "/nonexistent";
    s.started_ms = now_ms - 95'000;
    s.modified_ms = now_ms;
    s.running = running;
    return s;
}

Project demo_project(std::string name, std::optional<std::uint8_t> color) {
    Project p = Project::for_folder("/Users/demo/Projects/" + name);
    p.name = std::move(name);
    p.color = color;
    return p;
}

}  // namespace

// Matches a page name case-insensitively, so "Voice Call" gives VoiceCall; an unknown name gives
// none.
std::optional<SettingsPage> settings_page_named(std::string_view name) {
    struct Named {
        std::string_view name;
        SettingsPage page;
    };
    static constexpr Named pages[] = {{"appearance", SettingsPage::Appearance},
                                      {"agents", SettingsPage::Agents},
                                      {"notifications", SettingsPage::Notifications},
                                      {"voice call", SettingsPage::VoiceCall},
                                      {"shortcuts", SettingsPage::Shortcuts},
                                      {"sync", SettingsPage::Sync},
                                      {"updates", SettingsPage::Updates}};
    for (const Named& n : pages)
        if (same_ignoring_ascii_case(name, n.name)) return n.page;
    return std::nullopt;
}

// A theme matches when the name equals its label, ignoring ASCII case.
std::optional<theme::ThemeName> theme_named(std::string_view name) {
    for (theme::ThemeName t : theme::kAllThemeNames)
        if (same_ignoring_ascii_case(name, theme::label(t))) return t;
    return std::nullopt;
}

// Only settings whose variable is set are overridden; an unknown theme name leaves the theme as it
// was.
void Quillmesh::apply_screenshot_settings() {
    if (env("QUILLMESH_TASKBAR")) settings.taskbar = true;
    if (const char* v = env("QUILLMESH_UI_FONT")) settings.ui_font = v;
    if (const char* v = env("QUILLMESH_TERM_FONT")) settings.term_font = v;
    if (const char* v = env("QUILLMESH_THEME"))
        if (auto t = theme_named(v)) settings.theme = *t;
}

void Quillmesh::load_demo() {
    bool english = env("QUILLMESH_DEMO_EN") != nullptr;
    DemoTexts texts = demo_texts(english);
    // One instant serves every demo timestamp, so ages such as "a minute old" agree.
    std::uint64_t at = now_ms();

    Project site = demo_project("my-website", 0);
    site.grid = true;
    site.pinned = true;
    site.branch = "main";
    site.tabs.push_back(demo_tab(1, "Fix home button", TabKind::Claude, true, demo_screen_fix_button(english), at));
    site.tabs.push_back(demo_tab(2, "Payment webhook", TabKind::Claude, false, demo_screen_webhook(), at));
    site.tabs.push_back(demo_tab(3, "Terminal 1", TabKind::Shell, false, demo_screen_git_status(), at));
    // Output ten minutes ahead keeps the first agent working for the whole run.
    site.tabs[0].terminal->set_last_output_ms(at + 600'000);
    site.tabs[0].message.set_text(texts.message);

    Project app_project = demo_project("mobile-app", 5);
    app_project.tabs.push_back(demo_tab(4, "Claude 1", TabKind::Claude, true, "", at));
    app_project.tabs[0].unseen_finish = true;

    Project own = demo_project("Quillmesh", std::nullopt);
    own.closed = true;

    projects.clear();
    projects.push_back(std::move(site));
    projects.push_back(std::move(app_project));
    projects.push_back(std::move(own));
    active = 0;
    // One past the largest demo tab id, 4.
    next_id = 5;
    focus_request = 1;
    compose_focus = true;

    if (const char* zoom = env("QUILLMESH_BOARD")) {
        char* end = nullptr;
        float z = std::strtof(zoom, &end);
        projects[0].canvas = true;
        // The whole value must parse as a number: "1.5" gives 1.5, while "1.5x" or "" falls back
        // to 0.75.
        projects[0].board.zoom = end != zoom && *end == '\0' ? z : 0.75f;
    }
    const char* search = env("QUILLMESH_SEARCH_DEMO");
    const char* root = env("QUILLMESH_DEMO_ROOT");
    // Both variables are needed: the first project's folder becomes the root and the explorer
    // opens with the query.
    if (search && root) {
        projects[0].path = root;
        show_explorer = true;
        explorer.query = search;
    }
    if (env("QUILLMESH_YOURMOVE_DEMO")) {
        for (Tab& tab : projects[0].tabs) {
            // Skips shell tabs, tabs without a terminal and working tabs; only the first remaining
            // tab is marked as asking.
            if (tab.kind == TabKind::Shell || !tab.terminal || tab.status(at) == TabStatus::Working) continue;
            tab.asking = true;
            break;
        }
    }
    if (const char* page = env("QUILLMESH_SETTINGS"))
        if (auto p = settings_page_named(page)) {
            settings_open = true;
            settings_page = *p;
        }
    if (env("QUILLMESH_WORKER")) {
        // The second and third tabs become workers under the tab with id 1.
        projects[0].tabs[1].parent = 1;
        projects[0].tabs[1].role = "Builder";
        projects[0].tabs[2].parent = 1;
        projects[0].tabs[2].role = "QA";
    }

    projects[0].tabs[1].subagents = {demo_subagent("Review retry logic", true, "Read src/api/webhook.ts", at),
                                     demo_subagent("Find failing tests", false, "Finished", at)};
    projects[0].tabs[1].subagents_read_for = projects[0].tabs[1].session_id;  // the whole list
    voice::CallShared shared;
    shared.state = voice::Live{};
    // The call shows as 83 s old.
    shared.started_ms = at - 83'000;
    shared.level = 0.12f;
    shared.peak = 0.3f;
    shared.echo = true;
    shared.captions = {
        {"We just finished the webhook refactor and the build passes. What do you want to go over?", false, true},
        {texts.caption, true, true}};
    // The strip's other looks, for pictures of them.
    if (const char* look = env("QUILLMESH_CALL_DEMO")) {
        const std::string_view v = look;
        if (v == "connecting") {
            shared.state = voice::Connecting{};
            shared.captions.clear();
        }
        if (v == "wrapping up") shared.state = voice::WrappingUp{};
        if (v == "ended") shared.state = voice::Ended{};
        if (v == "failed") shared.state = voice::Failed{"OpenAI refused the key (401). Check it in Settings."};
        if (v == "no sound") shared.no_sound_warned = true;
    }
    demo_call = std::pair{std::uint64_t(2), std::move(shared)};
}

}  // namespace app
