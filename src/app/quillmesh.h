#pragma once
// The main struct: owns every project, tab, setting, cache and window flag, and the handles of
// all background work. Its methods live in one file per concern (startup.cpp, frame.cpp,
// screenshot.cpp, ...).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "agents/agents.h"
#include "answers/watch.h"
#include "app/actions.h"
#include "app/conv_cache.h"
#include "app/drops.h"
#include "app/early_terminals.h"
#include "app/folder_presence.h"
#include "app/palette_command.h"
#include "app/panel_layout.h"
#include "app/project.h"
#include "app/quit_dialog.h"
#include "app/save_file.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/settings_page.h"
#include "app/shown_facts.h"
#include "app/typed_path.h"
#include "app/sidebar_model.h"
#include "app/start_size.h"
#include "app/state_store.h"
#include "app/state_writer.h"
#include "app/step_cache.h"
#include "app/subagent_window.h"
#include "app/tab.h"
#include "app/topbar_layout.h"
#include "app/worker_tools.h"
#include "clock/clock.h"
#include "cloud_sync/cloud_sync.h"
#include "diff/diff_view.h"
#include "explorer/explorer.h"
#include "git_sync/git_sync.h"
#include "gui/fonts.h"
#include "gui/layout.h"
#include "gui/shell.h"
#include "keep_awake/keep_awake.h"
#include "palette/palette.h"
#include "process/runner.h"
#include "project_icon/project_icon.h"
#include "subagents/step.h"
#include "theme/active_theme.h"
#include "update/updater.h"
#include "update/session.h"
#include "app/voice_key.h"
#include "voice/call.h"
#include "workers/server.h"

namespace app {

struct ShortcutKeys;
struct TopbarChoice;
struct PaneContext;

// Where the keys of a frame go.
enum class KeyRoute { None, Compose, Terminal };

// Screenshot mode's job: where the picture goes and whether it was taken.
struct ScreenshotJob {
    std::string path;
    bool requested = false;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> failed = std::make_shared<std::atomic<bool>>(false);
};

// The window's one-line notice and when it was shown.
struct Notice {
    std::string text;
    Instant shown;
};

class Quillmesh : public gui::App {
public:
    Quillmesh(gui::CreationContext& cc, std::optional<std::string> screenshot_path);
    // The same with other services than the system's (tests).
    Quillmesh(gui::CreationContext& cc, std::optional<std::string> screenshot_path, Services services);
    ~Quillmesh() override;
    // Shells started while the window opened: the first frame takes them for their tabs and ends
    // the ones it did not take.
    void adopt_early_terminals(std::shared_ptr<EarlyTerminals> early);
    // Where the last frame's panels went, the side panels giving way to the top bar in a narrow
    // window (panels.cpp).
    PanelRects panel_layout() const;

    // ---- saved in state.json ---------------------------------------------------------------
    std::vector<Project> projects;  // sidebar order
    std::size_t active = 0;         // the active project; check it against projects before use
    Settings settings;
    std::uint64_t next_id = 1;  // the next new tab's id, above every id in use
    bool hide_sidebar = false;
    bool show_explorer = false;
    RowSize rows = RowSize::Medium;
    std::map<std::string, std::string> icons;  // project folder to the icon the user chose
    bool icloud_sync = false;
    std::string mac_id;  // always a UUID or plain hex: it names a file of the sync folder
    std::uint64_t settings_ms = 0;
    std::vector<std::string> icloud_hidden;

    // ---- selection ---------------------------------------------------------------------------
    std::optional<std::uint64_t> maximized;      // tab shown big
    std::optional<std::uint64_t> focus_request;  // tab whose pane should take the keyboard
    bool compose_focus = false;                  // keys go to the focused tab's message box

    // ---- windows -----------------------------------------------------------------------------
    bool settings_open = false;
    static constexpr const char* kSettingsModal = "settings-window";  // its id on the modal stack
    SettingsPage settings_page = SettingsPage::Appearance;
    bool quit_dialog = false;
    bool quit_confirmed = false;
    bool start_menu_open = false;
    std::optional<std::size_t> close_project_dialog;
    std::optional<std::size_t> pull_dialog;
    std::optional<std::pair<std::string, std::uint64_t>> your_move_note;  // retro skin's note
    std::optional<Notice> notice;
    // The synced folder typed by hand on the Sync page when no chooser can be shown.
    std::optional<TypedPath> typed_sync_folder;
    // A project folder or an icon typed by hand in a small dialog, for the same reason; an icon
    // is for the project folder `for_folder`.
    struct TypedPick {
        TypedPath typed;
        std::string title;
        std::optional<std::string> for_folder;
    };
    std::optional<TypedPick> typed_pick;
    // A state.json that could not be used, told once at start.
    std::optional<StateNotice> state_problem;
    std::optional<std::string> voice_key_message;
    bool voice_key_ok = false;   // the message reports a success
    std::string voice_key_text;  // the masked key field; wiped once used

    // ---- components --------------------------------------------------------------------------
    explorer::Explorer explorer;
    palette::Palette palette;
    diff::DiffView changes;
    std::unique_ptr<voice::Call> call;
    std::unique_ptr<workers::Server> workers;    // none in screenshot mode or when it failed
    std::vector<std::uint64_t> allowed_leads;    // leads whose start requests need no approval
    std::vector<WorkerRequest> worker_requests;  // start requests waiting for the person, oldest first
    git_sync::GitSync git_sync;
    cloud_sync::CloudSync cloud_sync;
    update::Updater updater;
    // The update windows' fields: the last automatic check, the offer put off, the update staged
    // for exit, the restart asked for, the notes to show once.
    update::Session updates;
    agents::Agents agents;  // versions and updates of the agent tools
    std::vector<std::pair<cloud_sync::SharedProject, std::string>> other_mac_projects;
    std::vector<cloud_sync::SharedProject> pending_copies;
    float pane_scale = 1.0f;
    project_icon::ProjectIcons project_icons;  // kept in memory only in screenshot mode

    // ---- timers and sync ---------------------------------------------------------------------
    Instant last_save;
    Instant last_binding;
    Instant last_other_macs;
    std::uint64_t looked_at_round_ = 0;  // the sync rounds finished at the last look
    // The hidden list and the project folders the last look left out of the other machines' list.
    std::vector<std::string> looked_at_hidden_, looked_at_folders_;
    std::uint64_t keep_awake_until_ms = 0;
    std::unique_ptr<keep_awake::KeepAwake> awake_process;  // created on first need
    bool icloud_publish_pending = false;
    bool icloud_joining = false;

    // ---- start-up and saving (startup.cpp, save.cpp) -----------------------------------------
    // Saves the whole state: the records are copied now; their text reaches state.json on the
    // state writer's thread. Nothing in screenshot mode, nor when an unusable state.json could
    // not be set aside at start-up.
    void save();
    // Waits until every save so far is on disk (exit, tests).
    void wait_for_saves();
    // The periodic save: when 20 s have passed since the last one.
    void save_when_due();
    // The saved records of the current state.
    SaveFile snapshot() const;
    // Copies state.json into the backups folder (reasons "icloud-on", "icloud-settings").
    static void backup_state(const std::string& reason);
    nlohmann::json shared_settings() const;
    std::string shared_settings_json() const;
    // This machine's record for the others.
    cloud_sync::MacSetup mac_setup();
    // The data folder of this run; none in screenshot mode or when there is no safe one.
    const std::optional<std::filesystem::path>& data_folder() const { return data_dir_; }
    bool saving_blocked() const { return !may_save_; }

    // ---- operations (project_ops.cpp, tab_ops.cpp) -------------------------------------------
    // Selects the project of that folder, or adds one with a first Claude tab.
    void add_project(const std::string& path);
    // add_project, then the other machine's name, colour, pin and mute.
    void add_shared_project(const cloud_sync::SharedProject& shared);
    // Pinned projects first, otherwise in order; the active project stays active. No save.
    void sort_pinned();
    void new_tab(TabKind kind);
    void fork_tab(std::uint64_t tab);
    void close_tab(std::uint64_t tab);
    void close_project(std::size_t index);
    // After what is shown changed: a focus request that names no tab on screen moves to the tab
    // shown in its place (the active project's active tab, else the first shown), or none.
    void refocus_shown_tab();
    // The tab on screen that holds the keys: the focus request while it names a tab shown in the
    // active, open project. Keys and every command aimed at the current tab go there, or nowhere.
    std::optional<std::uint64_t> focused_tab() const;
    // The tab the keys are at: the focused one, or the board's current card while it is panned
    // out of view (a key aimed at it brings it back).
    std::optional<std::uint64_t> tab_at_hand() const;
    // A card panned out of the board's view that keys reach comes back into view, in this frame:
    // the least pan, as for a card chosen.
    void show_card_at_hand(std::uint64_t tab);
    // This frame's typing at the current card panned out of view brings it back (before the board
    // draws), so the keys reach it at the end of the frame.
    void show_card_typed_at(const gui::FrameInput& input);
    // The active project's active tab while it is on screen.
    std::optional<std::uint64_t> shown_active_tab() const;
    // The keys go to this tab, taken from any text field outside a dialog that held them (the
    // finder's): a tab the person made or chose.
    void hand_keys_to(std::uint64_t tab);
    // Another project shown: the keys go to its tab on screen, or nowhere (a closed project's
    // page, an empty one's).
    void hand_keys_to_shown_tab();
    // The keys went to a tab or left the project, or the program quits: every open rename ends,
    // kept as typed, whether its pane is drawn or not, so the strip, the sidebar and the next save
    // have the name at once.
    void end_renames();
    // The tab's pane made big, or back in the grid when it is big already.
    void toggle_big(std::uint64_t tab);
    void toggle_chat_view(std::uint64_t tab);
    void open_changes(std::size_t index);

    // ---- launching (launch.cpp) ----------------------------------------------------------------
    // Starts the tab's terminal if it has none: the session step, the command line, the spawn.
    // Does nothing in screenshot mode. The indexes must be valid.
    void ensure_started(std::size_t project, std::size_t tab);
    // The grid the tab's terminal starts on: that of its pane in its project's layout (start_size.cpp).
    term::GridSize start_size(std::size_t project, std::size_t tab) const;
    // Notes the central area and the terminal's cell this frame, for start_size, and gives message
    // boxes not drawn yet their first height.
    void measure_pane_room(const gui::Rect& area);
    // The shell text that starts the tab's agent (empty for a Shell tab).
    std::string launch_command(const Project& project, const Tab& tab) const;
    // Whether Claude keeps a conversation `id` of the project (a missing or unreadable one: no).
    bool has_transcript(const Project& project, const std::string& id) const;

    // ---- housekeeping (tick.cpp, binding.cpp) --------------------------------------------------
    // Binds new agent session files to the tabs that made them, clears a fork's link once its own
    // transcript exists, refreshes sub-agent lists and reads each project's branch. At most every
    // 1.5 s; never in screenshot mode.
    void binding_pass();
    void wake_for_branches();
    // Follows the conversation files of the running agents bound to one, and hands each tab what
    // was read of its own (answer_files.cpp).
    void follow_answers();
    // The per-frame watchman: tab status changes and their signals, usage limits, keep-awake,
    // binding, the periodic save.
    void tick();
    // A call that ended or failed is handled once: transcript, staged summary, notice; an ended
    // one is then dropped (call_end_step.cpp).
    void call_end_step();
    // At quit: End to a call still held, and its transcript so far handed to the writer.
    void end_call_at_quit();
    // The ids of the tabs the user can see now, in display order; none on a closed project's page.
    std::vector<std::uint64_t> visible_tab_ids() const;
    void play_sound(const std::string& name);

    // The first tab with this id over all projects, with its project's index.
    Tab* find_tab(std::uint64_t id, std::size_t* project = nullptr);
    void show_notice(std::string text);
    std::uint64_t now_ms() const { return services_.clock->now_ms(); }
    Instant now() const { return services_.clock->now(); }

    // ---- the frame (frame.cpp and the files beside it) ---------------------------------------
    ActionServices action_services;
    std::optional<Instant> boot_splash_start;  // the retro boot splash runs while set
    // Screenshot mode's call, drawn by the pane of that tab; no call runs.
    std::optional<std::pair<std::uint64_t, voice::CallShared>> demo_call;
    // Filled by the panes while they are drawn, taken by the drop step (edges included).
    std::vector<DropTarget> drop_targets;
    // A path the explorer asked to insert into an agent.
    std::optional<PathInsert> pending_path_insert;
    float sidebar_width = kSidebarStart;    // kept in 170..360
    float explorer_width = kExplorerStart;  // kept in 160..420

    const theme::Theme& theme() const { return active_theme_.theme(); }
    // Draws one tab's pane into `rect` and returns what it queued (pane.cpp). Indexes valid.
    // `multi_pane`: more than one pane shows, or one is big (close and big buttons, focus ring).
    Actions pane(std::size_t project, std::size_t tab, const gui::Rect& rect, bool multi_pane);
    // The same with the input given, for panes drawn outside the frame (tests).
    Actions pane(gui::FrameInput& input, std::size_t project, std::size_t tab, const gui::Rect& rect, bool multi_pane);
    // Draws the active project as a board of cards in `area` and handles its input; returns what
    // the panes on the cards queued (board_view.cpp).
    Actions board(const gui::Rect& area);
    // The unscaled height of the tab's card's header and message box on the board (board_view.cpp).
    static float card_chrome(const Tab& tab);
    // Whether the tab's card lies in the board's view, or is about to be brought there; true
    // before the board was first drawn (visible_tabs.cpp).
    bool card_in_view(const Project& project, const Tab& tab) const;
    // Whether the active project's board holds this tab's card out of its view.
    bool panned_away(std::uint64_t tab) const;
    // Parsed transcript steps per file, shared with the parse threads.
    std::shared_ptr<StepCache> step_cache = std::make_shared<StepCache>();
    // The parsed steps of a transcript file, read again in the background when it changes.
    std::vector<subagents::Step> sub_steps_cached(const std::filesystem::path& transcript);
    // Each project's other conversations, shared with the scan threads.
    std::shared_ptr<ConvCache> conv_cache = std::make_shared<ConvCache>();
    // Turns a conversation into a new Claude tab that resumes it, its card where the
    // conversation's card was (board_cards.cpp).
    void continue_conversation(const conversations::Conv& cv);
    // Carries the actions out in order (action_queue.cpp); the list is left empty.
    void run_actions(Actions& actions);
    // Hands a link, file or folder to the program that opens it, the desktop's through
    // action_services.opener; one that cannot start or soon fails brings a notice naming what
    // was to be opened (openers.cpp). The file manager's fallback opener the same.
    void open_link(const links::Link& link, std::string_view open_with);
    void reveal_in_file_manager(const std::string& path);
    // The folder picker, run off the UI thread; a chosen folder becomes a project on a later
    // frame (folder_picker.cpp).
    void open_project_dialog();
    // What the last frame's panels showed.
    const ShownFacts& drawn_facts() const { return drawn_facts_; }
    // The icon picker for the project at that index (sidebar_icon_pick.cpp).
    void pick_icon(std::size_t j);
    // Tabs over all projects whose agent has worked in the last 1,800 ms.
    std::size_t working_agents() const;
    // The quit and close-project questions (quit_dialog.cpp).
    void on_close_request() override;
    // What the quit question says now.
    std::vector<Sentence> quit_question() const;
    void quit_dialog_step();
    void close_project_step();
    // The tab a tab shortcut acts on: the one at hand, else the first one on screen, else none.
    std::optional<std::uint64_t> target_tab() const;
    // Opens the project again and makes it the active one with the keyboard on its active tab
    // (on no tab when it has none); asks for a git check of its folder. No save. The index must
    // be valid.
    void select_project(std::size_t index);
    // Opens the tab's project again and makes it the active project with the tab as its active
    // one, nothing shown big; false when no tab has that id. No save, no focus.
    bool bring_forward(std::uint64_t tab_id);
    // The palette's commands for the current state, in the order it lists them (palette_items.cpp).
    Commands palette_commands() const;
    // Appends one command with its label, group and key caps.
    static void command_items(Commands& list, std::string_view group, std::string_view label,
                              const std::vector<std::string>& keys, Cmd command);
    // Carries a chosen command out at once; actions it asks for join the frame's list.
    void run_command(const Cmd& command, Actions& actions);
    // Whether a modal window is in front of the tabs and holds the keys: one on the modal stack,
    // or one asked for that this frame draws later (keyboard_routing.cpp).
    bool window_in_front() const;
    // Keys go to no tab while a dialog, the palette or a menu is open.
    bool keyboard_taken() const;
    // Where this frame's keys go: the focused tab's message box or terminal, or nowhere.
    KeyRoute key_route() const;

    // ---- workers (worker_calls.cpp) -----------------------------------------------------------
    // Answers one tool call of a lead's agent on its reply, or queues a start request for the
    // approval dialog.
    void answer_worker_call(workers::Call call);
    // Makes a Claude worker tab of the lead after the lead's last worker, starts it with the task
    // as its first prompt and saves: {"role", "title", "worker_id"}, or the text for the agent.
    workers::Answer create_worker(std::uint64_t lead, const std::string& title, const std::string& task,
                                  std::optional<std::string> role);
    // Carries out the person's answer to the first waiting start request and removes it.
    void answer_worker_request(AskChoice choice);

    // ---- the sidebar (sidebar*.cpp) -------------------------------------------------------------
    std::optional<std::size_t> dragged_project;  // from a drag's start to the next button release
    // The open sub-agent windows, in opening order (subagent_windows.cpp).
    std::vector<SubWindow> subagent_windows;
    // Another machine's project to get from GitHub; the get dialog opens from it.
    std::optional<cloud_sync::SharedProject> get_dialog;
    // Draws the sidebar's body inside its panel and carries out what was asked of it.
    void sidebar(const gui::Rect& panel);
    // The requests of one frame, in their fixed order (sidebar_requests.cpp).
    void run_sidebar_requests(SidebarRequests& requests);
    // Drops the dragged project at the pointer once a button is released.
    void drop_dragged_project(const std::vector<RegisteredRow>& rows);

    // gui::App
    void raw_input_hook(ImGuiContext* ctx, gui::FrameInput& input) override;
    // Typing aimed at the focused tab's terminal goes to it as soon as it is read.
    void keys_between_frames(ImGuiContext* ctx, gui::FrameInput& input) override;
    void ui(ImGuiContext* ctx, gui::FrameInput& input) override;
    void on_exit() override;
    // Hangs up every tab's terminal and kills the running agent-tool probes, then waits (a second
    // at most) until none of their processes is left; what ignores the hang-up is killed halfway.
    void end_children();
    int exit_code() const override;
    bool before_frame(ImGuiContext* ctx) override;
    void housekeeping() override;
    gui::Color background() const override;

    bool screenshot_mode() const { return screenshot_.has_value(); }
    std::uint64_t frame() const { return frame_; }
    // Cadences of the housekeeping count its passes, in frames or between them; tests and the
    // demo set the counter.
    void set_frame(std::uint64_t n) { frame_ = n; }

private:
    // screenshot.cpp
    void one_time_state();
    void capture_step();

    void start_up(bool screenshot);

    // housekeeping.cpp
    ShownFacts shown_facts();
    // A frame, or the housekeeping without one, at that moment of the clock (or at once if past).
    void frame_at(Instant when);
    void wake_at(Instant when);
    void wake_for_folders();
    // The automatic update check when due, and the wake-up for the next one (update_windows.cpp).
    void update_check_step();
    // After each frame: which terminals are shown now, and what the frame showed.
    void frame_done(ShownFacts drawn);

    // The frame's steps, in the order ui() runs them.
    void apply_theme_and_fonts();
    void shortcuts(gui::FrameInput& input);
    void shortcut_effects(const ShortcutKeys& keys);
    void notification_clicks();
    void panels(gui::FrameInput& input, Actions& actions);
    void central_area(const gui::Rect& area, Actions& actions);
    // The explorer panel's content and the request it made (explorer_panel.cpp).
    void explorer_panel(gui::FrameInput& input, const gui::Rect& panel);
    void run_explorer_action(explorer::ExplorerAction action);
    // The top bar's rows inside the panel's margins (topbar.cpp, tab_strip.cpp).
    void topbar(const gui::Rect& area, Actions& actions);
    void project_row(const gui::Rect& row, TopbarChoice& choice);
    void tab_strip(const gui::Rect& row, TopbarChoice& choice, Actions& actions);
    void settings_window();
    // Starts the agent tools' version check when due (or at once with `force`); never in
    // screenshot mode nor without a place to check against (tick.cpp).
    void tick_agent_tools(bool force);
    void changes_window();
    // The automatic update check and the update windows (update_windows.cpp).
    void update_windows();
    update::Choice update_offer(const update::State& state);
    void whats_new_window();
    void apply_update_effects(const update::Effects& effects);
    bool settings_updates(const theme::Theme& t);
    // Draws the open sub-agent windows and drops the ones closed in this frame.
    void subagent_windows_step();
    // The settings pages (settings_*.cpp): each draws into the page area and returns true when
    // it changed a setting in this frame.
    bool settings_page_area(const gui::Rect& area);
    bool settings_appearance(const theme::Theme& t);
    bool settings_agents(const theme::Theme& t);
    bool settings_notifications(const theme::Theme& t);
    bool settings_call(const theme::Theme& t);
    // The key row of the Voice call page (settings_call.cpp): a press, and the keyring's answer
    // to it, which comes from a thread.
    void voice_key_press(KeyPress press);
    void voice_key_result();
    bool settings_later(const theme::Theme& t, SettingsPage page);
    bool settings_sync(const theme::Theme& t);
    // A synced folder the picker returned becomes the setting (settings_sync.cpp).
    void take_picked_sync_folder();
    // The bottom strip's contents (taskbar.cpp).
    void doors_taskbar(const gui::Rect& bar, Actions& actions);
    // The retro windows, drawn only under the retro theme (start_menu.cpp, doors_question.cpp).
    void start_menu(gui::FrameInput& input);
    void doors_question(gui::FrameInput& input, Actions& actions);
    // The open palette: its list, its window and the chosen command (palette_run.cpp).
    void palette_step(gui::FrameInput& input, Actions& actions);
    void boot_splash(gui::FrameInput& input);
    // Takes the workers' tool calls of this frame and shows the first waiting start request.
    void worker_calls();
    void drops(gui::FrameInput& input);
    void floating_notice();
    void state_problem_step();
    void route_keys(gui::FrameInput& input);
    // Hands keys to the tab's terminal; what it sends counts as the tab's input and its answer is
    // drawn at once.
    void typed_into(Tab& tab, gui::FrameInput& input);
    void take_picked_folder();
    // The dialog that takes a typed project folder or icon file (folder_picker.cpp).
    void typed_pick_step();
    // Git sync in the frame (github_dialogs.cpp): every project folder watched, finished copies
    // and pulls shown, and the take-updates and get-from-GitHub dialogs.
    void git_watch();
    void github_results();
    // The other machines' records, at most every 2 s while sync is on: in the frame, and between
    // frames after a sync round (icloud_step.cpp).
    void icloud_step();
    // Starts the sync worker the first time.
    void start_cloud_sync();
    void pull_ask_step();
    void get_ask_step();

    // The action kinds with more than a line of work (action_*.cpp).
    void run_action(Action& action);
    void start_call(std::uint64_t tab);
    // Carries out the call whose key has been read; true when it did (what the window shows changed).
    bool finish_call_start();
    void read_aloud(const std::optional<std::string>& text, std::uint64_t tab);
    void focus_tab(std::uint64_t tab, bool compose);
    // Sends a message to the tab's agent, trailing white space dropped. The tab has a terminal.
    // Into codex it goes through the tab's box messages (box_message.h).
    void submit(Tab& tab, std::string_view text);
    // One look at every box message that waits for its agent; one not sent is told, its text kept.
    void send_box_messages(std::uint64_t now_ms);

    // One pane's parts (pane_*.cpp), in the order pane() draws them.
    void pane_frame(const PaneContext& c);
    void pane_header(PaneContext& c, gui::FrameInput& input);
    void pane_title(PaneContext& c, gui::FrameInput& input, float buttons_left);
    // The call strip across the body's top; the body then starts below it.
    void pane_call_strip(PaneContext& c, gui::Rect& body);
    void pane_terminal(PaneContext& c, gui::FrameInput& input, const gui::Rect& body, bool compose_shown);
    void pane_chat(PaneContext& c, const gui::Rect& body);
    void pane_message_box(PaneContext& c);
    void pane_drop_overlay(const PaneContext& c, const gui::FrameInput& input, const gui::Rect& body);
    // The terminal's context menu; true when Paste was chosen.
    bool pane_menu(PaneContext& c);
    // Present when the tab shows its conversation as messages instead of its terminal.
    std::optional<std::vector<subagents::Step>> chat_steps(const Tab& tab, const Project& project);
    void set_clipboard(const std::string& text);

    // Sidebar parts (sidebar*.cpp).
    void sidebar_header(const gui::Rect& row);
    void sidebar_tools(const gui::Rect& row);
    void sidebar_list(SidebarRequests& requests, std::vector<RegisteredRow>& rows);
    void project_row(std::size_t j, SidebarRequests& requests, std::vector<RegisteredRow>& rows);
    void tab_row(std::size_t k, SidebarRequests& requests);
    void subagent_row(std::size_t i, const subagents::SubAgent& agent, SidebarRequests& requests);
    void sidebar_bottom(const gui::Rect& strip);
    void other_mac_rows();
    void project_menu(std::size_t j, SidebarRequests& requests);
    void take_picked_icon();
    void use_icon(const std::string& folder, const std::string& file);

    // Screenshot mode (demo.cpp).
    void apply_screenshot_settings();
    void load_demo();

    Services services_;
    std::optional<std::filesystem::path> data_dir_;
    bool may_save_ = true;
    std::unique_ptr<StateWriter> writer_;  // present when there is a data folder to save in
    // Why a call's transcript could not be written, from the writer's thread.
    struct TranscriptTroubles {
        std::mutex mutex;
        std::vector<std::string> notices;
    };
    std::shared_ptr<TranscriptTroubles> transcript_troubles_ = std::make_shared<TranscriptTroubles>();
    std::optional<std::string> call_end_notice_;  // what the end of the last call said
    // What the openers that failed said, from the process reaper's thread; the tick shows it.
    struct OpenerFailures {
        std::mutex mutex;
        std::vector<std::string> notices;
    };
    std::shared_ptr<OpenerFailures> opener_failures_ = std::make_shared<OpenerFailures>();
    StripMemory strip_memory_;  // the tab strip's scroll between frames (tab_strip.cpp)
    platform::OpenerWatch opener_watch(std::string what) const;
    void opener_failures_step();
    // Writes a call's transcript on the writer's thread (here when there is no writer).
    void save_call_transcript(std::string text);
    std::string shared_bytes_;             // shared settings last accounted for in settings_ms
    std::optional<std::string> mac_name_;

    gui::Window* window_ = nullptr;
    std::shared_ptr<gui::Repaint> repaint_;
    std::shared_ptr<EarlyTerminals> early_terminals_;
    std::uint64_t frame_ = 0;
    ShownFacts drawn_facts_;  // as of the last frame
    int settling_frames_ = 0;  // frames in a row asked for because a window's size was not settled
    std::optional<ScreenshotJob> screenshot_;

    theme::ActiveTheme active_theme_;
    gui::Rect content_;                         // the window's content rectangle this frame
    gui::Rect above_taskbar_;                   // the part of it above the taskbar (all of it without one)
    std::optional<PaneRoom> pane_room_;         // none until a frame drew the central area
    std::optional<gui::Rect> board_area_;       // where the board was drawn last
    std::optional<std::uint64_t> card_to_show_;  // the board brings this card into view when it next draws
    gui::FrameInput* input_ = nullptr;          // this frame's input, for the widgets of the panes
    std::optional<process::Detached> reading_;  // the speech synthesizer reading aloud
    // A call waiting for its key from the keyring, read on a thread.
    struct PendingCall {
        struct Slot {
            std::mutex mutex;
            bool done = false;
            std::optional<std::string> key;
        };
        std::uint64_t tab = 0;
        std::shared_ptr<Slot> slot = std::make_shared<Slot>();
        Instant pressed{};          // when the phone was pressed
        bool said_waiting = false;  // the wait for the keyring was told
    };
    std::optional<PendingCall> pending_call_;
    struct KeyJob {
        std::mutex mutex;
        std::optional<KeyMessage> message;  // set once the keyring answered
    };
    std::shared_ptr<KeyJob> key_job_;
    std::unique_ptr<answers::Watch> answer_watch_;  // started once an agent is bound to its file
    unsigned key_field_id_ = 0;  // the key field's ImGui id
    // A picker's answer: a path, none when cancelled, and why no chooser could be shown.
    struct Picked {
        std::optional<std::string> path;
        std::optional<std::string> failure;
    };
    struct PickedFolder {
        std::mutex mutex;
        bool done = false;
        Picked answer;
    };
    FolderPresence folder_presence_;  // the sidebar's "missing" mark
    std::shared_ptr<PickedFolder> picker_;       // while the picker is open or its answer unread
    std::shared_ptr<PickedFolder> icon_picker_;  // the same for a project's icon
    std::shared_ptr<PickedFolder> sync_picker_;  // the same for the synced folder
    void use_sync_folder(const std::string& path);
    std::string icon_folder_;                    // the project folder the icon is for
    std::string icon_title_;                     // the icon picker's title
    // Runs a picker command on a thread; its answer lands in the slot. `what` names it in a failure.
    void start_picker(const std::shared_ptr<PickedFolder>& slot, std::string what, std::vector<std::string> argv);
    // The picker's answer once it is there (then the slot is dropped and a frame is asked for).
    std::optional<Picked> take_picked(std::shared_ptr<PickedFolder>& slot);

    // The font set last installed, compared each frame with what the settings ask for.
    gui::FontRequest fonts_installed_;
    gui::FontRequest fonts_wanted_;
};

}  // namespace app
