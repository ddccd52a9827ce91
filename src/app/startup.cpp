#include "app/quillmesh.h"

namespace app {

Quillmesh::Quillmesh(gui::CreationContext& cc, std::optional<std::string> screenshot_path)
    : window_(cc.window), repaint_(cc.repaint) {
    if (screenshot_path) screenshot_ = ScreenshotJob{*screenshot_path};
}

Quillmesh::~Quillmesh() = default;

void Quillmesh::on_exit() {}

}  // namespace app
