// Links, files and folders handed to the desktop's opener or an editor. An opener that cannot be
// started, or that fails within a few seconds (xdg-open on a machine with no browser), is told
// in a notice that names what was to be opened, so that the person can open it another way.
#include "app/quillmesh.h"
#include "gui/repaint.h"
#include "links/open.h"
#include "platform/reveal.h"
#include "utf8_text/utf8_text.h"

namespace app {

// The failure reaches the list from the reaper's thread (or this one): the callback holds only
// what it co-owns, the list and the repaint handle, both safe after the window and this struct
// are gone.
platform::OpenerWatch Quillmesh::opener_watch(std::string what) const {
    return {action_services.opener_watch, [failures = opener_failures_, repaint = repaint_,
                                           what = utf8_text::to_valid(what)](const std::string& why) {
                {
                    std::lock_guard lock(failures->mutex);
                    failures->notices.push_back("Nothing could open " + what + " (" + utf8_text::to_valid(why) +
                                                "). Open it yourself.");
                }
                if (repaint) repaint->request();
            }};
}

void Quillmesh::open_link(const links::Link& link, std::string_view open_with) {
    links::open(link, open_with, action_services.opener, opener_watch(links::text(link)));
}

void Quillmesh::reveal_in_file_manager(const std::string& path) {
    if (path.empty()) return;
    platform::reveal(path, action_services.opener, opener_watch(platform::parent_folder(path)));
}

void Quillmesh::opener_failures_step() {
    std::vector<std::string> failed;
    {
        std::lock_guard lock(opener_failures_->mutex);
        failed.swap(opener_failures_->notices);
    }
    if (failed.empty()) return;
    std::string text;
    for (const std::string& one : failed) text += (text.empty() ? "" : " ") + one;
    show_notice(std::move(text));
}

}  // namespace app
