// The file symbol of the tree and the finder's rows.
#include <imgui.h>

#include "explorer/explorer.h"
#include "gui/fonts.h"
#include "theme/paint.h"
#include "utf8_text/utf8_text.h"

namespace explorer {

void file_icon(ImDrawList* dl, std::string_view name, ImVec2 c, gui::Color color, gui::Color gold) {
    // A name without a dot is lowered whole, so a file named just "yaml" also gets the brace
    // glyph.
    const std::size_t dot = name.rfind('.');
    const std::string ext = utf8_text::to_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    if (ext == "json" || ext == "jsonl" || ext == "toml" || ext == "yaml" || ext == "yml") {
        theme::text(dl, c, theme::Align::Centre, "{ }", 9.5f, gold, gui::Family::Monospace);
        return;
    }
    // A 10 by 12 px page centred on `c`, with its top-right corner cut 3 px for a folded corner.
    const ImVec2 page[5] = {
        {c.x - 5, c.y - 6}, {c.x + 2, c.y - 6}, {c.x + 5, c.y - 3}, {c.x + 5, c.y + 6}, {c.x - 5, c.y + 6}};
    dl->AddPolyline(page, 5, color.to_imgui(), ImDrawFlags_Closed, 1.2f);
}

}  // namespace explorer
