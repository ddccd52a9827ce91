// The folder picker: zenity on a thread of its own, its answer taken by a later frame.
#include "app/quillmesh.h"

#include <thread>

namespace app {

void Quillmesh::open_project_dialog() {
    if (picker_) return;  // one picker at a time
    picker_ = std::make_shared<PickedFolder>();
    std::thread([slot = picker_, repaint = repaint_] {
        process::Command command({"zenity", "--file-selection", "--directory", "--title=Open a project folder"});
        process::Result result = process::run(command);
        std::optional<std::string> path;
        if (result.ok()) {
            std::string out = result.out;
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
            if (!out.empty()) path = std::move(out);
        }
        {
            std::lock_guard lock(slot->mutex);
            slot->path = std::move(path);
            slot->done = true;
        }
        if (repaint) repaint->request();
    }).detach();
}

void Quillmesh::take_picked_folder() {
    if (!picker_) return;
    std::optional<std::string> path;
    {
        std::lock_guard lock(picker_->mutex);
        if (!picker_->done) return;
        path = std::move(picker_->path);
    }
    picker_.reset();
    if (path) add_project(*path);
}

}  // namespace app
