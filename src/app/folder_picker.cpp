// The file pickers: zenity on a thread of its own, its answer taken by a later frame.
#include "app/quillmesh.h"

#include <thread>

namespace app {

void Quillmesh::start_picker(const std::shared_ptr<PickedFolder>& slot, std::vector<std::string> argv) {
    std::thread([slot, repaint = repaint_, command = process::Command(std::move(argv))] {
        process::Result result = process::run(command);
        std::optional<std::string> path, failure;
        if (result.ok()) {
            std::string out = result.out;
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            if (!out.empty()) path = std::move(out);
        } else if (result.start_error || result.exit_code == 127) {
            failure = "The folder chooser (" + command.argv.front() + ") isn't installed.";
        } else if (result.exit_code != 1) {  // 1 is a cancel
            failure = "The folder chooser (" + command.argv.front() + ") failed.";
        }
        {
            std::lock_guard lock(slot->mutex);
            slot->path = std::move(path);
            slot->failure = std::move(failure);
            slot->done = true;
        }
        if (repaint) repaint->request();
    }).detach();
}

std::optional<std::optional<std::string>> Quillmesh::take_picked(std::shared_ptr<PickedFolder>& slot) {
    if (!slot) return std::nullopt;
    std::optional<std::string> path;
    {
        std::lock_guard lock(slot->mutex);
        if (!slot->done) return std::nullopt;
        path = std::move(slot->path);
    }
    slot.reset();
    return path;
}

void Quillmesh::open_project_dialog() {
    if (picker_) return;  // one picker at a time
    picker_ = std::make_shared<PickedFolder>();
    start_picker(picker_, {"zenity", "--file-selection", "--directory", "--title=Open a project folder"});
}

void Quillmesh::take_picked_folder() {
    if (auto answer = take_picked(picker_); answer && *answer) add_project(**answer);
}

}  // namespace app
