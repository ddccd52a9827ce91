// The icon picker, opened in the project folder; a chosen file is stored for that folder.
#include "app/quillmesh.h"
#include "utf8_text/utf8_text.h"

namespace app {

// Ignores the call while a picker is open. It stores the folder and title in members because
// take_picked_icon reads those, not the index `j`, when the answer comes back.
void Quillmesh::pick_icon(std::size_t j) {
    if (icon_picker_) return;  // one picker at a time
    const Project& p = projects[j];
    icon_picker_ = std::make_shared<PickedFolder>();
    icon_folder_ = p.path;
    icon_title_ = "Pick an icon for " + p.name;
    // The start path gets a trailing slash so the chooser opens inside the folder. For example,
    // "/a/b" becomes "/a/b/", while "/a/b/" and an empty path stay as they are.
    std::string start = p.path.empty() || p.path.back() == '/' ? p.path : p.path + "/";
    start_picker(icon_picker_, "file chooser",
                 {action_services.folder_chooser, "--file-selection", "--title=" + icon_title_, "--filename=" + start,
                  "--file-filter=Images | *.png *.jpg *.jpeg *.ico *.icns *.gif *.tiff *.webp *.heic"});
}

// Returns without effect until take_picked yields an answer. A failed chooser falls back to a
// typed-path pick that starts in the same folder and keeps the same title.
void Quillmesh::take_picked_icon() {
    auto answer = take_picked(icon_picker_);
    if (!answer) return;
    if (answer->failure) {
        std::string start = icon_folder_.empty() || icon_folder_.back() == '/' ? icon_folder_ : icon_folder_ + "/";
        typed_pick = TypedPick{typed_path_after(*answer->failure, TypedPath::Wants::File, std::move(start)),
                               icon_title_, icon_folder_};
    } else if (answer->path) {
        use_icon(icon_folder_, *answer->path);
    }
}

void Quillmesh::use_icon(const std::string& folder, const std::string& file) {
    // Keyed by folder path, so a new pick replaces the folder's earlier icon. Presence of this key
    // is what the project menu reads as a custom icon.
    icons[folder] = utf8_text::to_valid(file);
    save();
}

}  // namespace app
