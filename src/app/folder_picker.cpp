// The file pickers: zenity on a thread of its own, its answer taken by a later frame. When no
// chooser can be shown, the path is typed in a small dialog instead.
#include "app/quillmesh.h"

#include <imgui.h>

#include <thread>

#include "app/dialog_parts.h"
#include "app/settings_widgets.h"
#include "gui/modal.h"
#include "gui/repaint.h"

namespace app {

void Quillmesh::start_picker(const std::shared_ptr<PickedFolder>& slot, std::string what,
                             std::vector<std::string> argv) {
    process::Command command(std::move(argv));
    // A chooser left on screen after the program quit would take a pick that goes nowhere.
    command.ends_at_quit = true;
    std::thread([slot, repaint = repaint_, what = std::move(what), command = std::move(command)] {
        process::Result result = process::run(command);
        Picked answer;
        if (result.ok()) {
            std::string out = result.out;
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            if (!out.empty()) answer.path = std::move(out);
        } else if (result.start_error && result.start_error->kind == process::StartError::Kind::CannotRun) {
            answer.failure =
                "The " + what + " (" + command.argv.front() + ") can't be run: " + result.start_error->why + ".";
        } else if (result.start_error && !result.start_error->missing()) {
            answer.failure = "The " + what + " can't be started (" + result.start_error->text + ").";
        } else if (result.start_error || result.exit_code == 127) {
            answer.failure = "The " + what + " (" + command.argv.front() + ") isn't installed.";
        } else if (result.exit_code != 1) {  // 1 is a cancel
            answer.failure = "The " + what + " (" + command.argv.front() + ") failed.";
        }
        {
            std::lock_guard lock(slot->mutex);
            slot->answer = std::move(answer);
            slot->done = true;
        }
        if (repaint) repaint->request();
    }).detach();
}

std::optional<Quillmesh::Picked> Quillmesh::take_picked(std::shared_ptr<PickedFolder>& slot) {
    if (!slot) return std::nullopt;
    Picked answer;
    {
        std::lock_guard lock(slot->mutex);
        if (!slot->done) return std::nullopt;
        answer = std::move(slot->answer);
    }
    slot.reset();
    // The frame that took it may have drawn already what the answer changes.
    if (repaint_) repaint_->request();
    return answer;
}

void Quillmesh::open_project_dialog() {
    if (picker_) return;  // one picker at a time
    picker_ = std::make_shared<PickedFolder>();
    start_picker(picker_, "folder chooser",
                 {action_services.folder_chooser, "--file-selection", "--directory", "--title=Open a project folder"});
}

void Quillmesh::take_picked_folder() {
    auto answer = take_picked(picker_);
    if (!answer) return;
    if (answer->failure)
        typed_pick =
            TypedPick{typed_path_after(*answer->failure, TypedPath::Wants::Folder), "Open a project folder", {}};
    else if (answer->path)
        add_project(*answer->path);
}

void Quillmesh::typed_pick_step() {
    if (!typed_pick) return;
    const theme::Theme& t = theme();
    bool open = true;
    TypedAnswer answer;
    // The settings window clears the placed controls itself while it is open.
    if (!settings_open) clear_placed_controls();
    if (gui::begin_modal("typed-path", open, {.width = 520.0f, .close_on_outside_click = false})) {
        ImGui::Dummy(ImVec2(0, 4));
        title_line(typed_pick->title, 16, t.text);
        ImGui::Dummy(ImVec2(0, 6));
        const bool folder = typed_pick->typed.wants == TypedPath::Wants::Folder;
        answer = typed_path_field(typed_pick->typed, t, folder ? "Folder path" : "File path",
                                  folder ? "/home/you/project" : "/home/you/icon.png");
        gui::end_modal();
    }
    if (!open || answer.cancelled) {
        typed_pick.reset();
        return;
    }
    if (answer.wants_frame && repaint_) repaint_->request();
    if (!answer.path) return;
    const TypedPick pick = std::move(*typed_pick);
    typed_pick.reset();
    if (pick.for_folder)
        use_icon(*pick.for_folder, *answer.path);
    else
        add_project(*answer.path);
}

}  // namespace app
