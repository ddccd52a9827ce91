// The icon picker, opened in the project folder; a chosen file is stored for that folder.
#include "app/quillmesh.h"
#include "utf8_text/utf8_text.h"

namespace app {

void Quillmesh::pick_icon(std::size_t j) {
    if (icon_picker_) return;  // one picker at a time
    const Project& p = projects[j];
    icon_picker_ = std::make_shared<PickedFolder>();
    icon_folder_ = p.path;
    std::string start = p.path.empty() || p.path.back() == '/' ? p.path : p.path + "/";
    start_picker(icon_picker_,
                 {"zenity", "--file-selection", "--title=Pick an icon for " + p.name, "--filename=" + start,
                  "--file-filter=Images | *.png *.jpg *.jpeg *.ico *.icns *.gif *.tiff *.webp *.heic"});
}

void Quillmesh::take_picked_icon() {
    auto answer = take_picked(icon_picker_);
    if (!answer || !*answer) return;  // still open, cancelled or failed
    icons[icon_folder_] = utf8_text::to_valid(**answer);
    save();
}

}  // namespace app
