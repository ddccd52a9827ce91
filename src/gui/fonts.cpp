#include "gui/fonts.h"

#include <imgui.h>

#include <cmath>
#include <fstream>
#include <unordered_map>

#include "gui/glyph_cache.h"

// The sizes of the current context. Their glyphs live in the context's GlyphCache, which adds
// them to the atlas as they are needed; `wanted_` lists every size asked for.
namespace gui {

std::shared_ptr<const std::vector<unsigned char>> read_font_file(const std::string& path) {
    // Opening at the end makes tellg give the size; an empty or unreadable file yields null.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    const std::streamoff size = in.tellg();
    if (size <= 0) return nullptr;
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) return nullptr;
    return bytes;
}

void Fonts::install(FontSet set) {
    set_ = std::move(set);
    // The cache makes the first glyphs of every size already in use before this returns.
    GlyphCache::of_current().install(set_);
    dirty_ = true;
}

ImFont* Fonts::get(Family family, float size) {
    GlyphCache& cache = GlyphCache::of_current();
    // The ready check and wanted_ both use the raster size, so 13.3 and 13.6 share the entry for
    // 14.
    size = raster_size(size);
    ImFont* font = cache.font(family, size);
    bool asked = false;
    // Linear scan so each family and raster size is listed once.
    for (auto& w : wanted_) asked = asked || (w.first == family && w.second == size);
    if (!asked) wanted_.emplace_back(family, size);
    if (cache.ready(font)) return font;
    dirty_ = true;
    return cache.stand_in(family, size);
}

void Fonts::set_default(Family family, float size) {
    default_ = {family, size};
    ImGui::GetIO().FontDefault = get(family, size);
}

bool Fonts::prepare_frame() {
    GlyphCache& cache = GlyphCache::of_current();
    // With nothing asked yet, 13-pixel sizes of both families are created so the first frame has
    // fonts.
    if (wanted_.empty()) {
        get(Family::Proportional, 13.0f);
        get(Family::Monospace, 13.0f);
    }
    const ImFont* start_font = default_ ? cache.font(default_->first, raster_size(default_->second)) : nullptr;
    bool upload = cache.prepare_frame(start_font);
    dirty_ = cache.pending();
    ImGuiIO& io = ImGui::GetIO();
    if (default_) io.FontDefault = get(default_->first, default_->second);
    // Last resort when nothing set a default or it is still not ready.
    if (!io.FontDefault || !cache.ready(io.FontDefault)) io.FontDefault = cache.stand_in(Family::Proportional, 13.0f);
    return upload;
}

void Fonts::build() {
    // The first call creates the sizes and asks for their glyphs; the second, after the cache has
    // waited for them, sets the default font and dirty_ from the finished state.
    prepare_frame();
    GlyphCache::of_current().build();
    prepare_frame();
}

Fonts& Fonts::of_current() {
    struct Slot {
        std::unique_ptr<Fonts> fonts;
        const GlyphCache* cache = nullptr;
    };
    static std::unordered_map<ImGuiContext*, Slot> all;
    auto& slot = all[ImGui::GetCurrentContext()];
    // A new cache means a new context where an old one was: its sizes start afresh.
    const GlyphCache* cache = &GlyphCache::of_current();
    if (!slot.fonts || slot.cache != cache) slot = {std::make_unique<Fonts>(), cache};
    return *slot.fonts;
}

}  // namespace gui
