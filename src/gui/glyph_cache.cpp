/*
 * Builds ImFonts glyph by glyph. Each family and size is a Face whose characters are queued in
 * asks_, turned into jobs by dispatch, rasterised on the worker thread or in place, and written
 * into the atlas pixels and the ImFont by merge. prepare_frame is the between-frames step that
 * takes finished results, waits when a family has nothing ready, dispatches and rebuilds lookup
 * tables; start_asked sends on what a frame asked for afterwards. A generation number, raised by
 * install, makes results made for an older set be dropped. One cache exists per ImGui context,
 * replaced when its atlas no longer matches.
 */
#include "gui/glyph_cache.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/atlas_pixels.h"
#include "gui/glyph_raster.h"
#include "gui/glyph_slots.h"
#include "gui/glyph_worker.h"
#include "utf8_text/utf8_text.h"

namespace gui {

namespace {

// Every size starts with these: ASCII, the middle dot and ellipsis the window draws everywhere,
// and the replacement mark shown for a character no face has.
bool in_first_batch(char32_t c) { return (c >= 0x20 && c < 0x7F) || c == 0xB7 || c == 0x2026 || c == 0xFFFD; }

std::vector<char32_t> first_batch() {
    std::vector<char32_t> chars;
    // The 95 printable ASCII characters plus three marks, so every face starts with first_left at
    // 98.
    for (char32_t c = 0x20; c < 0x7F; ++c) chars.push_back(c);
    for (char32_t c : {U'\u00B7', U'\u2026', U'\uFFFD'}) chars.push_back(c);
    return chars;
}

// Raster sizes for text sizes off the half-point grid; above 64 the half-point rounding is used
// instead.
constexpr float kLadder[] = {6, 8, 10, 12, 14, 16, 20, 24, 32, 40, 48, 64};
constexpr int kMaxGlyphsPerFont = 60000;  // ImGui indexes a font's glyphs with 16 bits

// Monospace advances in whole pixels: terminal cells line up without gaps.
float drawn_advance(Family family, float advance) { return family == Family::Monospace ? std::round(advance) : advance; }

}  // namespace

float monospace_m_width(const FontSet& set, float size) {
    const float raster = raster_size(size);
    // A raster of its own with its own faces, so this works before any cache or thread exists.
    GlyphRaster faces;
    faces.install(set);
    const GlyphBitmap m = faces.render(Family::Monospace, raster, U'M');
    // As ImFont::CalcTextSizeA scales the glyph of the raster size.
    return drawn_advance(Family::Monospace, m.advance) * (size / raster);
}

float raster_size(float size) {
    // Sizes below 1 are raised to 1.
    size = std::max(size, 1.0f);
    float half = std::round(size * 2.0f) / 2.0f;
    // Within 0.01 of the half-point grid the size is kept: 13 stays 13, 12.5 stays 12.5, while
    // 13.3 rounds to 13.5, is 0.2 off, and goes to 14 on the ladder.
    if (std::fabs(size - half) < 0.01f) return half;
    for (float step : kLadder)
        if (step >= size) return step;
    // Above the ladder's top the half-point rounding stands: 70.3 gives 70.5.
    return half;
}

GlyphCache::GlyphCache(ImFontAtlas* atlas)
    : atlas_(atlas), pixels_(std::make_unique<AtlasPixels>(atlas)), worker_(std::make_unique<GlyphWorker>()) {
    // Creating a cache discards whatever fonts the atlas held.
    atlas_->Clear();
    // Lines are drawn as shapes, not from baked textures: the atlas holds only glyphs.
    atlas_->Flags |= ImFontAtlasFlags_NoBakedLines;
    pixels_->reset();
}

GlyphCache::~GlyphCache() = default;

void GlyphCache::install(const FontSet& set) {
    // A new generation makes merge drop results still in flight for the old set.
    ++generation_;
    worker_->install(set, generation_);
    asks_.clear();
    rasterised_ = 0;
    pixels_->reset();
    // Each existing size keeps its ImFont pointer but loses its glyphs and asks again for its
    // first batch; build then makes them all before returning.
    for (auto& f : faces_) reset_face(*f);
    build();
}

int GlyphCache::index_of(const Face& f) const {
    // Linear search; -1 only for a face not in faces_.
    for (std::size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].get() == &f) return int(i);
    return -1;
}

void GlyphCache::reset_face(Face& f) {
    ImFont* font = f.font;
    font->ClearOutputData();
    font->ContainerAtlas = atlas_;
    font->FontSize = f.size;
    // ImWchar(-1) lets BuildLookupTable choose these from the glyphs present once lookups are
    // rebuilt.
    font->FallbackChar = ImWchar(-1);
    font->EllipsisChar = ImWchar(-1);
    font->DotChar = ImWchar(-1);
    f.has_metrics = false;
    f.lookup_dirty = true;
    f.asked.clear();
    f.cells.clear();
    f.missing.clear();
    f.slotted.clear();
    std::vector<char32_t> batch = first_batch();
    // merge lowers first_left as each first-batch glyph arrives; the face is ready at zero once
    // its metrics are in.
    f.first_left = int(batch.size());
    for (char32_t c : batch) ask(f, c);
}

ImFont* GlyphCache::font(Family family, float size) {
    for (auto& f : faces_)
        if (f->family == family && f->size == size) return f->font;
    auto f = std::make_unique<Face>();
    f->family = family;
    f->size = size;
    f->font = IM_NEW(ImFont);  // owned by the atlas, which deletes it with the context
    atlas_->Fonts.push_back(f->font);
    // by_font_ maps ImGui's font back to its Face for ready, want, find and stand_in.
    by_font_[f->font] = f.get();
    faces_.push_back(std::move(f));
    // Queues the first batch for the new face.
    reset_face(*faces_.back());
    return faces_.back()->font;
}

bool GlyphCache::ready(const ImFont* font) const {
    auto it = by_font_.find(font);
    return it != by_font_.end() && it->second->ready();
}

ImFont* GlyphCache::stand_in(Family family, float size) const {
    const Face* best = nullptr;
    // Another family only when this one has nothing ready; among sizes the nearest, and the
    // larger of two equally near ones (scaling down looks better than up).
    auto score = [&](const Face* x) {
        // A family mismatch adds a million, outweighing any size gap; the 0.001 bonus breaks ties
        // upward: for 13, sizes 12 and 14 score 1 and 0.999, so 14 wins.
        return float(x->family != family) * 1e6f + std::fabs(x->size - size) - float(x->size > size) * 0.001f;
    };
    for (const auto& f : faces_)
        if (f->ready() && (!best || score(f.get()) < score(best))) best = f.get();
    if (best) return best->font;
    // With nothing ready, the atlas's first font, or null when it has none.
    return atlas_->Fonts.empty() ? nullptr : atlas_->Fonts[0];
}

void GlyphCache::ask(Face& f, char32_t c) {
    // The insert into asked keeps a character queued at most once per face until merged or reset.
    if (f.asked.insert(c).second) asks_.emplace_back(index_of(f), c);
}

void GlyphCache::want_char(Face& f, char32_t c) {
    // ASCII is always in the first batch, so it is never asked for here.
    if (c < 0x80) return;
    const ImWchar at = imgui_char(c);
    if (at == 0xFFFD && c != 0xFFFD) return;  // no slot left: the replacement mark
    // Asks only for characters the font lacks at their ImGui code and that no face has been found
    // to miss.
    if (!f.font->FindGlyphNoFallback(at) && !f.missing.count(c)) ask(f, c);
}

void GlyphCache::want(const ImFont* font, char32_t c) {
    if (auto it = by_font_.find(font); it != by_font_.end()) want_char(*it->second, c);
}

void GlyphCache::want(const ImFont* font, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    // Pure-ASCII text returns before the map lookup.
    if (i == text.size()) return;
    auto it = by_font_.find(font);
    if (it == by_font_.end()) return;
    while (i < text.size()) want_char(*it->second, utf8_text::next(text, i));
}

void GlyphCache::want(const ImFont* font, std::u32string_view text) {
    auto it = by_font_.find(font);
    if (it == by_font_.end()) return;
    for (char32_t c : text) want_char(*it->second, c);
}

GlyphState GlyphCache::find(ImFont* font, char32_t c, DrawGlyph& out, int cells) {
    // Characters for which needs_slot is false are looked up directly in the ImFont.
    if (font && !needs_slot(c)) {
        if (const ImFontGlyph* g = font->FindGlyphNoFallback(ImWchar(c))) {
            out = {g->X0, g->Y0, g->X1, g->Y1, g->U0, g->V0, g->U1, g->V1, g->AdvanceX, g->Visible != 0};
            return GlyphState::Ready;
        }
    }
    auto it = by_font_.find(font);
    if (it == by_font_.end()) return GlyphState::Missing;
    Face& f = *it->second;
    // Slotted characters are kept here by their own code point.
    if (auto a = f.slotted.find(c); a != f.slotted.end()) {
        out = a->second;
        return GlyphState::Ready;
    }
    if (f.missing.count(c)) return GlyphState::Missing;
    // Cells are recorded only on the first ask, so a later call with another count does not change
    // the job dispatch will build.
    if (cells > 0 && !f.asked.count(c)) f.cells[c] = cells;
    // ask ignores a character already asked, so repeated finds while it is pending queue one job.
    ask(f, c);
    return GlyphState::Pending;
}

void GlyphCache::run_in_background(std::function<void()> repaint) {
    // One copy is kept for start_asked, the other goes to the worker.
    repaint_ = repaint;
    worker_->start(std::move(repaint));
}

void GlyphCache::rescale_v(float factor) {
    for (auto& f : faces_) {
        // Only v is scaled, so the growth changes only the v scale; u is left as is.
        for (ImFontGlyph& g : f->font->Glyphs) g.V0 *= factor, g.V1 *= factor;
        for (auto& [c, g] : f->slotted) g.v0 *= factor, g.v1 *= factor;
    }
}

void GlyphCache::merge(GlyphResult& r) {
    // Results from an earlier generation or for a face index out of range are dropped.
    if (r.job.generation != generation_ || r.job.face < 0 || std::size_t(r.job.face) >= faces_.size()) return;
    Face& f = *faces_[std::size_t(r.job.face)];
    const char32_t c = r.job.c;
    // A character no longer asked for, already merged or its face reset, is ignored.
    if (!f.asked.erase(c)) return;
    f.cells.erase(c);
    ++rasterised_;
    // Only first-batch characters count towards readiness.
    if (f.first_left > 0 && in_first_batch(c)) --f.first_left;
    ImFont* font = f.font;
    // The first glyph merged supplies the face's ascent and descent.
    if (!f.has_metrics) {
        font->Ascent = r.metrics.ascent;
        font->Descent = r.metrics.descent;
        f.has_metrics = true;
    }
    const GlyphBitmap& bm = r.bitmap;
    // Not found in any face, or the font at its glyph cap: recorded as missing, so find reports
    // Missing and want_char stops asking.
    if (!bm.found || font->Glyphs.Size >= kMaxGlyphsPerFont) {
        f.missing.insert(c);
        return;
    }
    DrawGlyph g;
    g.advance = drawn_advance(f.family, bm.advance);
    // An empty bitmap, such as a space, gets only an advance and stays invisible.
    if (bm.width > 0 && bm.height > 0) {
        auto spot = pixels_->place(bm.width, bm.height, bm.coverage.data());
        if (!spot) {  // the texture is at its largest and full: shown as the replacement mark
            f.missing.insert(c);
            return;
        }
        if (float growth = pixels_->take_growth(); growth != 1.0f) rescale_v(growth);
        // y is measured from the line's top: with ascent 10.6 the baseline is 11, so a glyph with
        // top 9 starts at y0 2.
        const float baseline = std::round(font->Ascent);
        g.x0 = float(bm.left);
        g.y0 = baseline - float(bm.top);
        g.x1 = g.x0 + float(bm.width);
        g.y1 = g.y0 + float(bm.height);
        // u and v are computed after any growth, so they use the current texture size.
        g.u0 = float(spot->x) / float(atlas_->TexWidth);
        g.v0 = float(spot->y) / float(atlas_->TexHeight);
        g.u1 = float(spot->x + bm.width) / float(atlas_->TexWidth);
        g.v1 = float(spot->y + bm.height) / float(atlas_->TexHeight);
        g.visible = true;
    }
    // Ordinary characters go in at their own code; slotted ones are stored in slotted and added to
    // the ImFont only where slot_of gives a place.
    if (!needs_slot(c)) return add_to_font(f, ImWchar(c), g);
    f.slotted[c] = g;
    if (auto slot = slot_of(c)) add_to_font(f, *slot, g);
}

void GlyphCache::add_to_font(Face& f, char32_t at, const DrawGlyph& g) {
    ImFont* font = f.font;
    if (font->Glyphs.Size >= kMaxGlyphsPerFont) return;
    // BuildLookupTable appends a tab glyph last; it makes it again after the new glyphs.
    if (!font->Glyphs.empty() && font->Glyphs.back().Codepoint == '\t') font->Glyphs.pop_back();
    font->Glyphs.resize(font->Glyphs.Size + 1);
    ImFontGlyph& glyph = font->Glyphs.back();
    glyph.Codepoint = unsigned(at);
    glyph.Colored = 0;
    glyph.Visible = g.visible;
    glyph.AdvanceX = g.advance;
    glyph.X0 = g.x0, glyph.Y0 = g.y0, glyph.X1 = g.x1, glyph.Y1 = g.y1;
    glyph.U0 = g.u0, glyph.V0 = g.v0, glyph.U1 = g.u1, glyph.V1 = g.v1;
    // BuildLookupTable waits for finish_lookups, once per face rather than once per glyph.
    f.lookup_dirty = true;
}

void GlyphCache::finish_lookups() {
    for (auto& f : faces_) {
        // Faces without glyphs are skipped.
        if (!f->lookup_dirty || f->font->Glyphs.empty()) continue;
        f->font->BuildLookupTable();
        f->lookup_dirty = false;
    }
}

bool GlyphCache::dispatch(bool here) {
    if (asks_.empty()) return false;
    std::vector<GlyphJob> jobs;
    jobs.reserve(asks_.size());
    bool linked = false;
    for (auto [index, c] : asks_) {
        Face& f = *faces_[std::size_t(index)];
        // Made for a terminal already and now wanted in ImGui's text: no need to make it again.
        if (auto made = f.slotted.find(c); made != f.slotted.end()) {
            f.asked.erase(c);
            if (auto slot = slot_of(c)) add_to_font(f, *slot, made->second);
            // linked tells the caller a font changed with no rasterising.
            linked = true;
            continue;
        }
        auto cells = f.cells.find(c);
        // Each job carries the generation, so merge can tell stale results.
        jobs.push_back({generation_, index, f.family, f.size, c, cells == f.cells.end() ? 0 : cells->second});
    }
    asks_.clear();
    // Jobs run on this thread when asked to or when no worker runs, and merge at once.
    if (here || !worker_->running()) {
        for (const GlyphJob& job : jobs) {
            GlyphResult r = worker_->run(job);
            merge(r);
        }
    } else {
        worker_->post(std::move(jobs));
    }
    return linked;
}

bool GlyphCache::prepare_frame(const ImFont* urgent) {
    // Results the thread finished since the last call come first.
    for (GlyphResult& r : worker_->take_results()) merge(r);
    // A family with no size ready (the first frame) cannot wait for the thread.
    bool starved = urgent && by_font_.count(urgent) && !ready(urgent);
    // Each face checks whether any face of its family is ready; a family with faces and none ready
    // makes the frame starved.
    for (const auto& f : faces_)
        starved = starved || std::none_of(faces_.begin(), faces_.end(), [&](const auto& g) {
                      return g->family == f->family && g->ready();
                  });
    if (starved && worker_->running()) {  // what it has already started, too
        // Waiting for idle lets jobs already posted finish before the asks left are rasterised
        // here.
        worker_->wait_idle();
        for (GlyphResult& r : worker_->take_results()) merge(r);
    }
    // A starved frame rasterises its asks on this thread instead of posting them.
    dispatch(starved);
    finish_lookups();
    // take_resized reports whether the whole texture needs uploading.
    return pixels_->take_resized();
}

void GlyphCache::start_asked() {
    // dispatch posts the frame's asks to the thread either way; lookups are rebuilt and a repaint
    // requested here only when some ask was met by a glyph already made, since that changes a font
    // with no thread result to come.
    if (!worker_->running() || !dispatch(false)) return;
    finish_lookups();
    if (repaint_) repaint_();
}

std::optional<GlyphCache::Rows> GlyphCache::take_dirty_rows() {
    if (auto rows = pixels_->take_dirty()) return Rows{rows->y0, rows->y1};
    return std::nullopt;
}

bool GlyphCache::pending() const {
    if (!asks_.empty()) return true;
    for (const auto& f : faces_)
        if (!f->asked.empty() || !f->ready()) return true;
    return false;
}

void GlyphCache::build() {
    // Waits for the thread and takes its results, then rasterises every remaining ask on this
    // thread.
    worker_->wait_idle();
    for (GlyphResult& r : worker_->take_results()) merge(r);
    dispatch(true);
    finish_lookups();
}

int GlyphCache::atlas_height() const { return atlas_->TexHeight; }

namespace {

std::unordered_map<ImGuiContext*, std::unique_ptr<GlyphCache>>& caches() {
    // Function-local static, so the map exists on first use.
    static std::unordered_map<ImGuiContext*, std::unique_ptr<GlyphCache>> all;
    return all;
}

}  // namespace

GlyphCache* GlyphCache::existing() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    if (!ctx) return nullptr;
    auto it = caches().find(ctx);
    if (it == caches().end() || !it->second) return nullptr;
    // A context made where a destroyed one was gets a cache of its own.
    const GlyphCache& c = *it->second;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // A different atlas, no pixels, or a font count that differs from the faces means the entry no
    // longer matches, and the caller replaces it.
    if (c.atlas_ != atlas || atlas->TexPixelsRGBA32 == nullptr || std::size_t(atlas->Fonts.Size) != c.faces_.size())
        return nullptr;
    return it->second.get();
}

GlyphCache& GlyphCache::of_current() {
    if (GlyphCache* c = existing()) return *c;
    auto& slot = caches()[ImGui::GetCurrentContext()];
    // The old cache is destroyed before the new one is constructed and clears the atlas.
    slot.reset();
    slot = std::make_unique<GlyphCache>(ImGui::GetIO().Fonts);
    return *slot;
}

}  // namespace gui
