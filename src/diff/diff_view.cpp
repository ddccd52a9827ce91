#include "diff/diff_view.h"

namespace diff {

void DiffView::show_project(const std::shared_ptr<gui::Repaint>&, const std::string& name, const std::string& folder) {
    if (folder != folder_) selected_file.reset();
    folder_ = folder;
    name_ = name;
    open = true;
}

}  // namespace diff
