#include "gui/fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace gui {

namespace {

// ImWchar is 16 bits here, so only the Basic Multilingual Plane can be baked. These are the
// blocks agents and the window draw: Latin, Greek, Cyrillic, Hebrew, punctuation, arrows,
// technical symbols, box drawing, blocks, shapes, dingbats, braille spinners.
const ImWchar kRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x0590, 0x05FF, 0x2000, 0x206F, 0x20A0, 0x20CF,
    0x2100, 0x214F, 0x2190, 0x23FF, 0x2400, 0x24FF, 0x2500, 0x27BF, 0x27C0, 0x27FF, 0x2800, 0x28FF,
    0x2900, 0x297F, 0x2980, 0x29FF, 0x2B00, 0x2BFF, 0xFB1D, 0xFB4F, 0xFFFD, 0xFFFD, 0,
};

float snap(float size) { return std::round(size * 2.0f) / 2.0f; }

}  // namespace

std::shared_ptr<const std::vector<unsigned char>> read_font_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    if (in.bad() || bytes->empty()) return nullptr;
    return bytes;
}

void Fonts::install(FontSet set) {
    set_ = std::move(set);
    dirty_ = true;
}

ImFont* Fonts::get(Family family, float size) {
    size = snap(size);
    ImFont* nearest = nullptr;
    float nearest_gap = 1e9f;
    for (const Baked& b : baked_) {
        if (b.family != family) continue;
        float gap = std::fabs(b.size - size);
        if (gap < 0.01f) return b.font;
        if (gap < nearest_gap) nearest_gap = gap, nearest = b.font;
    }
    bool asked = false;
    for (auto& w : wanted_) asked = asked || (w.first == family && std::fabs(w.second - size) < 0.01f);
    if (!asked) {
        wanted_.emplace_back(family, size);
        dirty_ = true;
    }
    return nearest ? nearest : ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
}

void Fonts::set_default(Family family, float size) {
    default_ = {family, snap(size)};
    ImGui::GetIO().FontDefault = get(family, size);
}

bool Fonts::rebuild_if_needed() {
    if (!dirty_) return false;
    build();
    return true;
}

void Fonts::build() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    if (wanted_.empty()) wanted_ = {{Family::Proportional, 13.0f}, {Family::Monospace, 13.0f}};
    baked_.clear();
    for (const auto& [family, size] : wanted_) {
        const auto& keys = family == Family::Proportional ? set_.proportional : set_.monospace;
        ImFont* font = nullptr;
        for (const std::string& key : keys) {
            auto it = set_.fonts.find(key);
            if (it == set_.fonts.end() || !it->second.bytes || it->second.bytes->empty()) continue;
            ImFontConfig cfg;
            cfg.FontData = const_cast<unsigned char*>(it->second.bytes->data());
            cfg.FontDataSize = int(it->second.bytes->size());
            cfg.FontDataOwnedByAtlas = false;  // the set keeps the bytes alive
            cfg.FontNo = it->second.face;
            cfg.SizePixels = size;
            cfg.GlyphRanges = kRanges;
            cfg.MergeMode = font != nullptr;
            cfg.OversampleH = cfg.OversampleV = 1;
            cfg.PixelSnapH = family == Family::Monospace;
            ImFont* added = atlas->AddFont(&cfg);
            if (!font) font = added;
        }
        if (!font) {
            ImFontConfig cfg;
            cfg.SizePixels = size;
            font = atlas->AddFontDefault(&cfg);
        }
        baked_.push_back({family, size, font});
    }
    if (!atlas->Build()) {
        // A font file that FreeType refuses must not leave the window without text.
        atlas->Clear();
        baked_.clear();
        for (const auto& [family, size] : wanted_) {
            ImFontConfig cfg;
            cfg.SizePixels = size;
            baked_.push_back({family, size, atlas->AddFontDefault(&cfg)});
        }
        atlas->FontBuilderIO = nullptr;
        atlas->Build();
    }
    ImFont* chosen = baked_.front().font;
    if (default_)
        for (const Baked& b : baked_)
            if (b.family == default_->first && std::fabs(b.size - default_->second) < 0.01f) chosen = b.font;
    ImGui::GetIO().FontDefault = chosen;
    dirty_ = false;
}

int Fonts::atlas_width() const { return ImGui::GetIO().Fonts->TexWidth; }
int Fonts::atlas_height() const { return ImGui::GetIO().Fonts->TexHeight; }

Fonts& Fonts::of_current() {
    static std::unordered_map<ImGuiContext*, std::unique_ptr<Fonts>> all;
    auto& slot = all[ImGui::GetCurrentContext()];
    if (!slot) slot = std::make_unique<Fonts>();
    return *slot;
}

}  // namespace gui
