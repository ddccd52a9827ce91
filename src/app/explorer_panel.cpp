// The explorer panel in the frame: drawn with the active project, its one request carried out at
// once. Paths reach an agent only through the drop step, which quotes them for the shell.
#include "app/quillmesh.h"
#include "context/context.h"
#include "utf8_text/utf8_text.h"

namespace app {

void Quillmesh::explorer_panel(gui::FrameInput& input, const gui::Rect& panel) {
    std::optional<explorer::ShownProject> shown;
    if (active < projects.size()) shown = explorer::ShownProject{projects[active].name, projects[active].path};
    if (auto action = explorer.show(input, panel, shown, theme(), repaint_)) run_explorer_action(std::move(*action));
}

void Quillmesh::run_explorer_action(explorer::ExplorerAction action) {
    using Kind = explorer::ExplorerAction::Kind;
    switch (action.kind) {
        case Kind::Open:
            open_link(links::File{action.path, {}, {}}, settings.open_with);
            break;
        case Kind::Reveal:
            reveal_in_file_manager(action.path);
            break;
        case Kind::CopyPath:
            set_clipboard(utf8_text::to_valid(action.path));
            break;
        case Kind::InsertPath:
            pending_path_insert = PathInsert{std::move(action.path), std::nullopt};
            break;
        case Kind::DropPath:
            pending_path_insert = PathInsert{std::move(action.path), action.at};
            break;
        case Kind::Hide:
            show_explorer = false;
            save();
            break;
        case Kind::Missing:
            show_notice("The file " + context::without_home(utf8_text::to_valid(action.path)) +
                        " is missing: it was moved, renamed or deleted.");
            break;
    }
}

}  // namespace app
