// The Agents page: the agent tools' versions and updates, the models and efforts of new
// conversations, how tabs start and keep running, workers, the link editor and the Claude
// command. Checks and updates run on the agents module's threads; the page only starts them.
#include "app/settings_agents.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "app/settings_widgets.h"
#include "codex/codex.h"
#include "gui/repaint.h"
#include "gui/shortcut.h"
#include "links/open.h"
#include "platform/wording.h"
#include "shortcut_keys/shortcut_keys.h"
#include "update/version.h"

namespace app {

namespace {

// kEditors below concatenates this string. That works because objects in one source file are
// initialised in the order they are defined.
const std::string kMachine(platform::kMachineWord);

const std::vector<Choice> kClaudeModels = {
    {"", "Claude's default"}, {"opus", "Opus"}, {"sonnet", "Sonnet"}, {"haiku", "Haiku"}, {"fable", "Fable"}};

// The empty value stands for the tool's own default and is labelled with tool_default. The other
// five are the values stored in the setting.
std::vector<Choice> efforts(const char* tool_default) {
    return {{"", tool_default}, {"low", "Low"},          {"medium", "Medium"},
            {"high", "High"},   {"xhigh", "Extra high"}, {"max", "Max"}};
}

// In each pair, the first text is the value stored in open_with and the second is the label the
// dropdown shows.
const std::vector<Choice> kEditors = {{"auto", "Automatic (the one you have)"},
                                      {"cursor", "Cursor"},
                                      {"vscode", "VS Code"},
                                      {"zed", "Zed"},
                                      {"sublime", "Sublime Text"},
                                      {"default", "The " + kMachine + "'s default app"}};

// "Super" for ⌘: the word the key caps use for the Command key.
std::string command_key() { return gui::shortcut_caps(gui::Shortcut::key('k')).front(); }

// A ring with a gap turning once a second, 16 points wide.
void spinner(RowControl& at, gui::Color color, const std::shared_ptr<gui::Repaint>& repaint) {
    // Reserves a 16 by 16 item so the row lays out around it, then draws the arc over that item's
    // rectangle, centred 8 points in.
    at.place(16, 16);
    ImGui::Dummy(ImVec2(16, 16));
    place_last_item("spinner");
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 c(a.x + 8, a.y + 8);
    // Taking the time in seconds modulo 1 gives the fraction of the current second, and times 2π
    // that becomes the start angle. At 3.25 s, for example, the arc starts a quarter turn round.
    // The arc spans 4.4 radians, leaving a gap of about 1.9.
    const float turn = float(std::fmod(ImGui::GetTime(), 1.0) * 2 * 3.14159265);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathArcTo(c, 6, turn, turn + 4.4f, 20);
    dl->PathStroke(color.to_imgui(), 0, 2);
    // The ring moves only while frames keep coming, so each draw asks for another in 33 ms, about
    // 30 a second, for as long as the spinner is shown.
    if (repaint) repaint->animate_after(33);
}

}  // namespace

// False when either version is unknown, so a tool without both a known installed version and a
// known latest version gets no Update control.
bool tool_newer(const agents::Info& info) {
    return info.installed && info.latest && update::newer(*info.latest, *info.installed);
}

ToolRow tool_row(const agents::Info& info, bool check_done, const std::string& retry_at) {
    using Kind = agents::UpdateState::Kind;
    // After a finished or failed update, the row shows the update's message. Its control is still
    // worked out from the versions, as below.
    if (info.state.kind == Kind::Done || info.state.kind == Kind::Failed) {
        // The message tells how the update went; the control still follows the versions.
        ToolRow row{info.state.message, ToolRow::Control::None};
        // A tool still absent once the check is done gets the install link. One that is installed
        // but behind keeps the Update button.
        if (!info.installed && check_done)
            row.control = ToolRow::Control::HowToInstall;
        else if (tool_newer(info))
            row.control = ToolRow::Control::Update;
        return row;
    }
    if (info.state.kind == Kind::Updating)
        return {"Updating… agents that are running keep working.", ToolRow::Control::Spinner};
    if (!info.installed) {
        // Until the check is done, a missing installed version means not known yet, so no install
        // link is offered.
        if (!check_done) return {"Checking…", ToolRow::Control::None};
        return {"Not installed on this " + kMachine + ". Quillmesh works with Claude Code, Codex, or both.",
                ToolRow::Control::HowToInstall};
    }
    // Checked before latest_failed, so a known newer version always offers the update.
    if (tool_newer(info))
        return {"Version " + *info.installed + " · " + *info.latest + " is available", ToolRow::Control::Update};
    // Not knowing the latest version is not being up to date.
    if (info.latest_failed)
        return {"Version " + *info.installed + " · couldn't check for a newer version (the registry didn't answer)." +
                    (retry_at.empty() ? "" : " Trying again at " + retry_at + "."),
                ToolRow::Control::None};
    // Reached when the installed version is known, no newer one is known, and latest_failed is
    // unset.
    return {"Version " + *info.installed + " · up to date", ToolRow::Control::None};
}

// Index 0 gets the first tool's page. Any other index gets the second's.
std::string install_page(std::size_t tool) {
    return tool == 0 ? "https://docs.anthropic.com/en/docs/claude-code/setup"
                     : "https://developers.openai.com/codex/cli";
}

// Draws the page and returns whether a stored setting changed this frame. Dropdowns, toggles and
// text fields feed that result. The Update and Check buttons act on the agents module directly and
// leave it unchanged.
bool Quillmesh::settings_agents(const theme::Theme& t) {
    Settings& s = settings;
    // Runs on every draw of the page with false. The Check button below calls it again with true.
    tick_agent_tools(false);
    bool changed = false;
    page_title(t.text, t.text_dim, "Agents", "How Claude and Codex start in each tab.");

    section(t.text_faint, "Installed");
    const bool check_done = agents.check_done();
    std::array<agents::Info, agents::kTools.size()> infos;
    // The tool states are copied once per draw, so each row and the Update all test work from the
    // same view.
    for (std::size_t i = 0; i < infos.size(); ++i) infos[i] = agents.get(i);
    auto command_of = [&](std::size_t tool) { return tool == 0 ? s.claude_cmd : s.codex_cmd; };
    std::string retry_at;
    // The wait is clamped at zero, so an overdue check shows the current time. It is converted to
    // milliseconds, added to now_ms and formatted as a local time. A check 90 s away, for example,
    // gives the time 90000 ms after now.
    if (auto next = agents.next_check())
        retry_at = local_clock(now_ms() + std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::max(*next - now(), Instant::duration::zero()))
                                                            .count()));
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const ToolRow row = tool_row(infos[i], check_done, retry_at);
        // Both rows use the same button labels, so each row gets its own ID scope.
        ImGui::PushID(int(i));
        settings_row(t, agents::kTools[i].name, row.description, [&](RowControl& at) {
            switch (row.control) {
                case ToolRow::Control::Spinner:
                    spinner(at, t.attention, repaint_);
                    break;
                case ToolRow::Control::HowToInstall:
                    // Opens the page with the user's open_with choice, like other links.
                    if (row_button(at, "How to install")) open_link(links::Url{install_page(i)}, s.open_with);
                    break;
                case ToolRow::Control::Update: {
                    ImGui::PushStyleColor(ImGuiCol_Button, t.attention.to_imgui());
                    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, t.attention.scaled(0.9f).to_imgui());
                    ImGui::PushStyleColor(ImGuiCol_ButtonActive, t.attention.scaled(0.8f).to_imgui());
                    ImGui::PushStyleColor(ImGuiCol_Text, gui::Color::hex(0x1A1202).to_imgui());
                    // Passes the command the user set for that tool, from the settings.
                    if (row_button(at, "Update")) agents.update(repaint_, i, command_of(i));
                    // Pops the four colours pushed above, keeping the style stack balanced.
                    ImGui::PopStyleColor(4);
                    break;
                }
                case ToolRow::Control::None:
                    break;
            }
            // These controls are not settings, so the row never reports a change.
            return false;
        });
        ImGui::PopID();
    }

    // Reads the first two entries directly. Update all is shown only when both tools have a newer
    // version. With one, its own row's button serves.
    const bool both_newer = tool_newer(infos[0]) && tool_newer(infos[1]);
    if (both_newer) {
        set_placing_row("Update all");
        // Starts an update only for tools that are still behind, using each tool's own command.
        if (ImGui::Button("Update all"))
            for (std::size_t i = 0; i < infos.size(); ++i)
                if (tool_newer(infos[i])) agents.update(repaint_, i, command_of(i));
        place_last_item("button");
        ImGui::SameLine();
    }
    const bool busy = agents.busy();
    set_placing_row("Check for newer versions");
    ImGui::BeginDisabled(busy);
    // Disabled while the module is busy, so no second check starts during one already running.
    if (ImGui::Button("Check for newer versions")) tick_agent_tools(true);
    ImGui::EndDisabled();
    // The placement tag follows the disabled state of the button just drawn.
    place_last_item(busy ? "disabled" : "button");
    ImGui::Dummy(ImVec2(0, 6));

    section(t.text_faint, "Claude");
    changed |= dropdown_row(t, "Model", "Used when a new conversation starts. Reopened tabs keep their own.",
                            "default_model", kClaudeModels, s.default_model);
    // A function-local static, built on the first draw and reused afterwards.
    static const std::vector<Choice> claude_efforts = efforts("Claude's default");
    changed |= dropdown_row(t, "Effort", "How hard Claude thinks. Speed has no start option: type /fast inside Claude.",
                            "default_effort", claude_efforts, s.default_effort);

    section(t.text_faint, "Codex (OpenAI models)");
    text_line("For + Codex tabs (" + gui::shortcut_label(keys::new_codex()) +
                  "). Needs Codex installed and signed in to your OpenAI account; run codex once in a Terminal tab "
                  "to sign in.",
              12, t.text_faint, true);
    ImGui::Dummy(ImVec2(0, 4));
    // Read once per run, the first time the page is drawn.
    static const std::vector<Choice> codex_models = [] {
        // The empty value comes first, so the tool's default stays selectable even when the model
        // list is empty.
        std::vector<Choice> out{{"", "Codex's default"}};
        for (const codex::Model& m : codex::models_once()) out.push_back({m.slug, m.name});
        return out;
    }();
    changed |=
        dropdown_row(t, "OpenAI model", "Used when a new Codex conversation starts. Reopened tabs keep their own.",
                     "codex_model", codex_models, s.codex_model);
    static const std::vector<Choice> codex_efforts = efforts("Codex's default");
    changed |= dropdown_row(t, "OpenAI effort", "How hard the OpenAI model thinks.", "codex_effort", codex_efforts,
                            s.codex_effort);

    // Folds each toggle's result into changed, so every switch below counts as a setting change.
    auto switch_row = [&](const std::string& label, const std::string& description, bool& value, const char* id) {
        changed |=
            settings_row(t, label, description, [&](RowControl& at) { return setting_toggle(at, t, value, id); });
    };
    section(t.text_faint, "Running");
    switch_row("Reopen tabs with their conversation", "A tab picks up where it left off after Quillmesh restarts.",
               s.resume, "resume");
    switch_row("Continue after a usage limit",
               "When a Claude or Codex agent hits its usage limit, Quillmesh types \"continue\" a minute after it "
               "resets.",
               s.auto_resume, "auto_resume");
    switch_row("Remote Control",
               "Continue any agent from the Claude app on your phone or on Claude's web site. Applies to agents "
               "started from now on.",
               s.remote_control, "remote_control");
    switch_row("Keep the " + kMachine + " awake while agents work",
               "Your " + kMachine +
                   " doesn't fall asleep in the middle of an agent's task. When the work is done, it sleeps normally "
                   "again.",
               s.keep_awake, "keep_awake");
    switch_row("Ask before quitting", "Says which agents or call would stop.", s.confirm_quit, "confirm_quit");

    section(t.text_faint, "Workers");
    switch_row("Let agents start workers",
               "A Claude tab can start other Claude tabs for parts of its work. They show on the board joined to it. "
               "Applies to agents started from now on.",
               s.workers_enabled, "workers_enabled");
    switch_row("Ask me before each new worker", "Off: agents start workers without asking (at most 8 each).",
               s.workers_ask, "workers_ask");

    section(t.text_faint, "Links");
    changed |= dropdown_row(t, "Open files in",
                            command_key() +
                                "-click a file path in any tab (or right-click it) to open it at that line. Web links "
                                "open in your browser.",
                            "open_with", kEditors, s.open_with);

    section(t.text_faint, "Advanced");
    // The fields keep their width in a small window; the descriptions wrap before them.
    constexpr float kFieldWidth = 220;
    // The width goes both to the field and to the row, so the row can wrap the description before
    // the field.
    changed |= settings_row(
        t, "Claude command", "The program each Claude tab runs.",
        [&](RowControl& at) { return text_field(at, "##claude_cmd", s.claude_cmd, kFieldWidth); }, kFieldWidth);
    changed |= settings_row(
        t, "Extra options", "Added to every Claude start, e.g. --verbose.",
        [&](RowControl& at) { return text_field(at, "##claude_args", s.claude_args, kFieldWidth, "none"); },
        kFieldWidth);
    // True when any dropdown, toggle or text field on the page changed its setting this frame.
    return changed;
}

}  // namespace app
