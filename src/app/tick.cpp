// The per-frame watchman: who started asking, who finished, usage limits, keep-awake, binding and
// the periodic save.
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <tuple>

#include "app/enter_after_text.h"
#include "app/followed_conversation.h"
#include "app/quillmesh.h"
#include "app/usage_limit_watch.h"
#include "chimes/player.h"
#include "limits/limits.h"
#include "notify/notify.h"
#include "term/terminal.h"
#include "theme/theme.h"

namespace app {

namespace {

struct Note {
    std::string title, body;
    std::uint64_t tab;
};

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

bool live_process(const Tab& tab) { return tab.terminal && tab.terminal->running(); }

constexpr std::uint64_t kAwakeHoldMs = 120'000;
constexpr std::uint64_t kFinishedAfterMs = 8'000;
constexpr std::uint64_t kQuietInputMs = 2'500;
constexpr std::uint64_t kAskedEveryMs = 200;

}  // namespace

void Quillmesh::play_sound(const std::string& name) {
    if (services_.play_sound) return services_.play_sound(name);
    if (data_dir_) chimes::play(*data_dir_, name);
}

void Quillmesh::tick() {
    opener_failures_step();
    const std::uint64_t now = now_ms();
    const bool focused = !window_ || window_->focused();
    const std::vector<std::uint64_t> visible = visible_tab_ids();
    auto seen = [&](const Tab& t) {
        return focused && std::find(visible.begin(), visible.end(), t.id) != visible.end();
    };
    auto saturating = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; };

    send_box_messages(now);

    std::vector<Note> notes;
    auto tell = [&](const Project& project, const Tab& tab, const std::vector<std::string>& bodies) {
        for (const auto& body : bodies) notes.push_back({"Quillmesh \u00b7 " + project.name, body, tab.id});
    };
    std::vector<std::pair<std::string, std::uint64_t>> asking;
    std::vector<std::string> finished;
    bool processes = false;

    // What a tab's usage limit came to is kept at once: a quit or a crash before the next save
    // would bring its old message back as a new limit.
    bool limits_changed = false;
    const auto kept_limit = [](const Tab& t) {
        return std::make_tuple(t.limit_waiting, t.limit_reset_ms, t.continued_reset_ms, t.limit_shown);
    };

    // Tab pass.
    for (Project& project : projects) {
        for (Tab& tab : project.tabs) {
            TabStatus s = tab.status(now);
            if (live_process(tab)) processes = true;
            bool working = s == TabStatus::Working;
            std::string item = project.name + " \u00b7 " + tab.display_title();

            // A changed screen is read soon: a question that came or went decides the status. A busy
            // agent changes its screen every frame; reading it then at most every 200 ms keeps the
            // frame light.
            bool changed = tab.terminal && tab.terminal->screen_changes() != tab.asked_changes &&
                           saturating(now, tab.asked_ms) >= kAskedEveryMs;
            bool check = tab.kind != TabKind::Shell && !screenshot_mode() &&
                         (frame_ % 15 == 0 || (!working && tab.was_working) || changed);
            if (check) {
                if (tab.terminal) tab.asked_changes = tab.terminal->screen_changes();
                tab.asked_ms = now;
                const bool live = live_process(tab);
                const std::string screen = live ? tab.terminal->screen_text() : std::string();
                if (!live) {
                    tab.asking = false;
                } else if (tab.last_input_ms >= tab.limit_reset_waits_ms && !limits::asks_you(screen)) {
                    tab.asking = false;
                } else if (!tab.asking) {
                    tab.asking = true;
                    if (!project.muted) {
                        if (settings.notify && !seen(tab))
                            notes.push_back({"Quillmesh \u00b7 " + project.name,
                                             "Your move: " + tab.display_title() + " is asking you something", tab.id});
                        asking.emplace_back(item, tab.id);
                    }
                }
                s = tab.status(now);
                working = s == TabStatus::Working;
            }

            if (working) {
                if (!tab.was_working) tab.work_started_ms = now;
                std::vector<std::string> said;
                const bool waited = tab.limit_waiting;
                usage_limit_saw_work(tab, now, said);
                limits_changed = limits_changed || tab.limit_waiting != waited;
                tell(project, tab, said);
                tab.was_working = true;
            } else if (tab.was_working) {
                // A stretch the echo of typing kept going ended with the agent's own last work.
                std::uint64_t ended = now;
                if (tab.terminal)
                    ended = std::min(ended, tab.terminal->last_own_work_ms() + term::kWorkingWindowMs);
                bool worked = saturating(ended, tab.work_started_ms) > kFinishedAfterMs;
                if (worked && !seen(tab) && !tab.asking) {
                    tab.unseen_finish = true;
                    if (settings.notify && tab.kind != TabKind::Shell && !project.muted)
                        notes.push_back(
                            {"Quillmesh \u00b7 " + project.name, tab.display_title() + " is ready", tab.id});
                }
                if (worked && !tab.asking && tab.kind != TabKind::Shell && !project.muted && s != TabStatus::Ended &&
                    saturating(now, tab.last_input_ms) > kQuietInputMs)
                    finished.push_back(item);
                tab.was_working = false;
            }
            if (seen(tab)) tab.unseen_finish = false;
        }
    }

    // Usage limits: noticed as they show, once per reset time, continued a minute after it, or left
    // to the user. A screen is read when it changed, or when a step of its limit falls due; typed
    // "continue" is looked for on every tick, so that Enter follows it at once.
    if (settings.auto_resume && !screenshot_mode()) {
        follow_answers();
        bool landing = false;
        std::uint64_t next_look = 0;
        for (Project& project : projects) {
            for (Tab& tab : project.tabs) {
                if (tab.kind == TabKind::Shell || !live_process(tab)) continue;
                note_resume(tab);
                std::vector<std::string> said;
                // One look at the tab's screen, noting whether what is kept of its limit changed.
                const auto look = [&](auto watch) {
                    const auto before = kept_limit(tab);
                    const bool waits = watch(tab, now, said);
                    limits_changed = limits_changed || kept_limit(tab) != before;
                    return waits;
                };
                // Where the agent records its answers, its limits are read there, whatever its
                // terminal shows; the screen only tells whether "continue" may be typed.
                const bool answered = answers_recorded(tab);
                if (answered) look([](Tab& t, std::uint64_t at, std::vector<std::string>& out) {
                    read_answered_limit(t, at, out);
                    return false;
                });
                const bool pending = typed_continue_pending(tab);
                const bool look_now =
                    answered ? answered_continue_due(tab, now) : usage_limit_look_now(tab, now, frame_ % 45 == 0);
                if ((pending || look_now) && usage_limit_held(tab, now)) {
                    look(usage_limit_due_while_held);
                } else if (pending || look_now) {
                    // Typed only into the agent itself: once it has ended, its tab's shell would run "continue".
                    if (!tab.terminal->command_in_foreground()) {
                        tab.continue_typed_ms = 0;
                        usage_limit_passed(tab, now);
                    } else {
                        const bool waits_for_user =
                            look(pending ? watch_typed_continue : answered ? continue_answered_limit : watch_usage_limit);
                        landing = landing || continue_keys_pending(tab);
                        if (waits_for_user && !project.muted)
                            asking.emplace_back(project.name + " \u00b7 " + tab.display_title(), tab.id);
                    }
                }
                tell(project, tab, said);
                const std::uint64_t next = answered ? answered_next_look(tab, now) : usage_limit_next_look(tab, now);
                if (next && (!next_look || next < next_look)) next_look = next;
            }
        }
        if (landing && repaint_) repaint_->wake_after(kLandingLookMs);
        if (next_look && repaint_) repaint_->wake_after(next_look - now);
    }
    if (limits_changed) save();

    for (const Note& n : notes) {
        if (services_.notify)
            services_.notify(n.title, n.body, n.tab);
        else
            notify::send(repaint_, n.title, n.body, n.tab);
    }

    // Your move.
    if (!asking.empty() && !screenshot_mode()) {
        if (settings.needs_sound) play_sound(settings.needs_sound_name);
        std::vector<std::string> items;
        for (const auto& a : asking) items.push_back(a.first);
        if (theme::Theme::of(settings.theme).retro) {
            your_move_note = std::make_pair(items.size() == 1 ? items[0] : std::to_string(items.size()) + " agents",
                                            asking[0].second);
        } else if (items.size() == 1) {
            show_notice("Your move \u00b7 " + items[0] + " is asking you something");
        } else {
            show_notice("Your move \u00b7 " + std::to_string(items.size()) +
                        " agents are asking you something: " + joined(items));
        }
    }

    // Keep awake while an agent works or, running, waits for its limit, and two minutes after.
    if (!screenshot_mode() && frame_ % 30 == 0) {
        for (const Project& project : projects) {
            if (project.closed) continue;
            auto busy = std::find_if(project.tabs.begin(), project.tabs.end(), [&](const Tab& t) {
                if (t.kind == TabKind::Shell) return false;
                if (t.status(now) == TabStatus::Working) return true;
                return t.limit_waiting && t.terminal && t.terminal->command_in_foreground();
            });
            if (busy != project.tabs.end()) {
                keep_awake_until_ms = now + kAwakeHoldMs;
                break;
            }
        }
        bool wanted = settings.keep_awake && now < keep_awake_until_ms;
        if (wanted && !awake_process)
            awake_process = std::make_unique<keep_awake::KeepAwake>(keep_awake::inhibitor_command(getpid()));
        if (awake_process) awake_process->update(wanted, now);
    }

    tick_agent_tools(false);

    // Finished.
    if (!finished.empty() && !screenshot_mode()) {
        if (settings.finish_sound) play_sound(settings.finish_sound_name);
        if (settings.finish_note)
            show_notice(finished.size() == 1
                            ? "\u2713 " + finished[0] + " finished"
                            : "\u2713 " + std::to_string(finished.size()) + " agents finished: " + joined(finished));
    }

    call_end_step();
    if (processes && repaint_) repaint_->wake_after(500);
    binding_pass();
    save_when_due();
}

void Quillmesh::tick_agent_tools(bool force) {
    if (screenshot_mode() || !services_.agent_tools) return;
    agents.tick(repaint_, now(), settings.claude_cmd, settings.codex_cmd, force);
    // The next check starts on time in an idle window too. One overdue still runs: its end asks
    // for a frame.
    if (auto next = agents.next_check(); next && *next > now()) wake_at(*next);
}

}  // namespace app
