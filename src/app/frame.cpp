// One frame of the window, step by step in a fixed order.
#include <imgui.h>

#include "app/context_menu.h"
#include "app/quillmesh.h"
#include "gui/modal.h"
#include "main/fonts.h"
#include "notify/notify.h"

namespace app {

bool Quillmesh::before_frame(ImGuiContext* ctx) {
    if (fonts_wanted_ != fonts_installed_) {
        entry::load_fonts_for(ctx, fonts_wanted_.retro, fonts_wanted_.ui_font, fonts_wanted_.term_font);
        fonts_installed_ = fonts_wanted_;
    }
    return gui::Fonts::of_current().prepare_frame();
}

void Quillmesh::ui(ImGuiContext*, gui::FrameInput& input) {
    const ImGuiIO& io = ImGui::GetIO();
    content_ = {0, 0, io.DisplaySize.x, io.DisplaySize.y};
    input_ = &input;
    gui::modal_new_frame();

    apply_theme_and_fonts();
    ++frame_;
    if (screenshot_mode() && frame_ == 2) one_time_state();
    shortcuts(input);
    show_card_typed_at(input);
    // What the last frame's actions or these shortcuts left on screen takes the keys from a tab
    // no longer shown (a grid left, another pane made big).
    if (focus_request) refocus_shown_tab();
    tick();

    Actions actions;
    notification_clicks();
    git_watch();
    close_menus_under_secondary_click();
    panels(input, actions);
    // What the panels showed; the steps below may change it after they were drawn.
    ShownFacts drawn = shown_facts();
    settings_window();
    changes_window();
    subagent_windows_step();
    palette_step(input, actions);
    start_menu(input);
    doors_question(input, actions);
    boot_splash(input);
    update_windows();
    worker_calls();
    drops(input);
    floating_notice();
    run_actions(actions);
    state_problem_step();
    close_project_step();
    github_results();
    icloud_step();
    pull_ask_step();
    get_ask_step();
    take_picked_folder();
    typed_pick_step();
    take_picked_sync_folder();
    // Last of the windows: asked over any of them, the question is in front of it.
    quit_dialog_step();
    route_keys(input);

    // The call time and the meter move only while the call is going; an ended or failed call
    // shows a still strip.
    if (call && repaint_ && voice::going(call->state())) repaint_->animate_after(100);
    capture_step();
    frame_done(std::move(drawn));
    early_terminals_.reset();  // what the first frame did not take is not wanted
    input_ = nullptr;
}

void Quillmesh::notification_clicks() {
    for (std::uint64_t id : services_.take_clicks ? services_.take_clicks() : notify::take_clicks()) {
        if (window_) {
            window_->show();
            window_->restore();
            window_->focus();
        }
        if (bring_forward(id)) hand_keys_to(id);
    }
}

}  // namespace app
