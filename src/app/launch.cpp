// Starting a tab's terminal and the command line of its agent.
#include <algorithm>

#include "app/agent_guard.h"
#include "app/followed_conversation.h"
#include "app/quillmesh.h"
#include "app/usage_limit_watch.h"
#include "codex/codex.h"
#include "context/context.h"
#include "gui/repaint.h"
#include "process/shell_quote.h"
#include "term/child_setup.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"
#include "workers/config.h"

namespace app {

namespace {

bool all_of(std::string_view text, bool (*ok)(char)) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return ok(c); });
}
bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool claude_model_char(char c) { return ascii_alnum(c) || std::string_view("-._[]").find(c) != std::string_view::npos; }
bool session_char(char c) { return ascii_alnum(c) || c == '-'; }

// A well-formed session id may start a conversation or a fork: the shape of a UUID.
bool well_formed(std::string_view id) { return id.size() == 36 && context::session_safe(id); }

std::string trimmed(std::string_view text) { return std::string(utf8_text::trim(text)); }

bool removed_from_name(char32_t c) {
    return utf8_text::is_control(c) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// "project · tab" without invisible and control characters, at most 128 characters.
std::string remote_control_name(const std::string& project, const std::string& tab) {
    std::string joined = project + " \u00b7 " + tab;
    std::string out;
    std::size_t kept = 0, pos = 0;
    while (pos < joined.size() && kept < 128) {
        std::size_t start = pos;
        char32_t c = utf8_text::next(joined, pos);
        if (removed_from_name(c)) continue;
        out.append(joined, start, pos - start);
        ++kept;
    }
    if (utf8_text::trim(out).empty()) return "Quillmesh";
    return out;
}

}  // namespace

std::string Quillmesh::launch_command(const Project& project, const Tab& tab) const {
    const Settings& s = settings;
    if (tab.kind == TabKind::Shell) return {};

    if (tab.kind == TabKind::Codex) {
        std::string line = trimmed(s.codex_cmd);
        if (line.empty()) line = "codex";
        if (tab.session_id && s.resume && codex::session_exists(*tab.session_id))
            return line + " resume " + *tab.session_id;
        std::string model = trimmed(s.codex_model);
        if (codex::safe(model)) line += " -m " + model;
        std::string effort = trimmed(s.codex_effort);
        if (!effort.empty() && all_of(effort, ascii_letter)) line += " -c model_reasoning_effort=" + effort;
        if (tab.first_prompt) line += " " + shell_quote_operand(*tab.first_prompt);
        return line;
    }

    std::string line = trimmed(s.claude_cmd);
    if (line.empty()) line = "claude";

    bool resuming = false;
    // The user's own arguments picking the conversation stand alone: two would make claude choose.
    const auto& id = tab.session_id;
    if (id && !user_picks_session(s.claude_args)) {
        bool fork_ready =
            tab.fork_of && all_of(*tab.fork_of, session_char) && has_transcript(project, *tab.fork_of);
        if (has_transcript(project, *id)) {
            if (s.resume || tab.resume_next_start) {
                line += " --resume " + *id;
                resuming = true;
            }
        } else if (well_formed(*id) && fork_ready) {
            line += " --resume " + *tab.fork_of + " --fork-session --session-id " + *id;
        } else if (well_formed(*id)) {
            line += " --session-id " + *id;
        }
    }
    // The prompt comes before the options: claude reads every word after --mcp-config (as after
    // the user's own --add-dir or --allowedTools) up to the next option as one more of its values.
    if (!resuming && tab.first_prompt) line += " " + shell_quote_operand(*tab.first_prompt);
    if (s.workers_enabled && workers && data_dir_) {
        if (auto path = workers::config_for(*workers, tab.id, *data_dir_ / "mcp"))
            line += " --mcp-config " + shell_quote(path->string());
    }
    if (!resuming) {
        std::string model = trimmed(s.default_model);
        if (!model.empty() && s.claude_args.find("--model") == std::string::npos && all_of(model, claude_model_char))
            line += " --model " + model;
        std::string effort = trimmed(s.default_effort);
        if (!effort.empty() && s.claude_args.find("--effort") == std::string::npos && all_of(effort, ascii_letter))
            line += " --effort " + effort;
    }
    if (s.remote_control) line += " --remote-control " + shell_quote(remote_control_name(project.name, tab.title));
    if (std::string args = trimmed(s.claude_args); !args.empty()) line += " " + args;
    return line;
}

bool Quillmesh::has_transcript(const Project& project, const std::string& id) const {
    auto dir = services_.sessions_dir ? services_.sessions_dir(project.path) : std::nullopt;
    if (!dir || !context::session_safe(id)) return false;
    std::error_code ec;
    return std::filesystem::exists(*dir / (id + ".jsonl"), ec);
}

void Quillmesh::ensure_started(std::size_t project_index, std::size_t tab_index) {
    if (screenshot_mode()) return;
    Project& project = projects[project_index];
    Tab& tab = project.tabs[tab_index];
    if (tab.terminal) return;
    std::string folder = project.path;

    // A Claude tab whose session file can be looked for keeps its first prompt until that file
    // shows the conversation holds it (the binding pass clears it then): a start that never got
    // going, retried or restarted, starts with it again.
    bool prompt_kept_until_held = false;
    // Only the tab's own conversation taken up again keeps its usage limit: "continue" must never
    // go to a new one.
    bool resumes_own = false;
    if (tab.kind == TabKind::Claude && !user_picks_session(settings.claude_args)) {
        auto dir = services_.sessions_dir ? services_.sessions_dir(project.path) : std::nullopt;
        const bool transcript = tab.session_id && has_transcript(project, *tab.session_id);
        if (transcript && tab.first_prompt) {
            tab.first_prompt.reset();  // the conversation holds it already
            save();
        }
        bool resume = settings.resume || tab.resume_next_start;
        resumes_own = transcript && resume;
        bool fresh = !tab.session_id || (transcript && !resume && !tab.fork_of);
        if (fresh && services_.new_uuid) {
            if (auto id = services_.new_uuid()) {
                tab.session_id = *id;
                save();  // the state names the session before the agent writes it
            }
        }
        prompt_kept_until_held = dir && tab.session_id && context::session_safe(*tab.session_id);
    } else if (tab.kind == TabKind::Codex && tab.session_id) {
        resumes_own = settings.resume && codex::session_exists(*tab.session_id);
        if (!resumes_own) {
            tab.session_id.reset();
            save();
        }
    }
    if (!resumes_own) forget_usage_limit(tab);
    // The agent starts with its bound conversation, whichever it wrote before.
    follow_bound_conversation(tab);
    // The prompt goes on the command line unless the tab's own conversation is taken up again
    // (a resumed Claude conversation holds it already, see above).
    const bool prompt_sent = tab.first_prompt && !resumes_own;

    std::string command = launch_command(project, tab);
    std::weak_ptr<gui::Repaint> repaint = repaint_;
    // Without its tool an agent tab says so and ends, rather than leave a shell that merely
    // printed "command not found".
    command = run_if_installed(command, tab.kind, term::login_shell());
    const term::GridSize size = start_size(project_index, tab_index);
    if (early_terminals_) tab.terminal = early_terminals_->take(tab.id, command, folder, size);
    if (!tab.terminal)
        tab.terminal = term::Terminal::spawn(command, folder, [repaint] {
            if (auto r = repaint.lock()) r->request_output();
        }, size);
    // What an agent opens (an editor for a prompt) is told from the agent by the name it goes by;
    // an Enter it took as a line break in its input is no message.
    if (tab.kind != TabKind::Shell) {
        tab.terminal->watch_holders(tab.kind == TabKind::Codex ? "codex" : "claude");
        tab.terminal->judge_line_breaks();
    }
    tab.started_ms = now_ms();
    // A prompt handed over at start is the tab's first input: the agent's conversation begins with
    // it, and binding looks for that conversation from a first input on. Only the first-input time
    // moves: the last one tells what the user typed.
    if (prompt_sent && tab.first_input_ms == 0) tab.first_input_ms = tab.started_ms;
    tab.resume_next_start = false;
    if (tab.first_prompt && !prompt_kept_until_held) {
        tab.first_prompt.reset();  // a restart must not send it again
        save();
    }
}

}  // namespace app
