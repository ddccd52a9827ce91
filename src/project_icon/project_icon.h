#pragma once
// Small pictures for the sidebar's project rows: one the user chose, or one found in the project
// folder (a web app's touch icon or favicon, an app icon, an .icns file). Pictures are found,
// decoded and shrunk on a loader thread per key; the UI thread only looks them up and turns
// finished pixels into textures.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/texture.h"

namespace project_icon {

// Decoded pixels: premultiplied RGBA, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// How the icon's own colour reads against a background.
enum class Ink : std::uint8_t { Dark = 0, Light = 1, Neither = 2 };

struct InkReading {
    Ink ink = Ink::Neither;
    bool one_colour = false;
};

struct Icon {
    std::shared_ptr<gui::Texture> texture;
    // The same picture inverted inside its own shape; only for one-colour line art.
    std::shared_ptr<gui::Texture> flipped;
    Ink ink = Ink::Neither;
};

// Largest file read as a picture or a web page, and largest picture decoded (pixels), so that a
// hostile or huge file cannot exhaust memory.
constexpr std::size_t kMaxFileBytes = 8u << 20;
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;
// Longer side of a converted picture.
constexpr int kIconSide = 64;

// A picture found in the folder, by the web pages' <link> tags first, then by fixed names.
std::optional<std::filesystem::path> find(const std::filesystem::path& folder);

// The value of attribute `name` in the text of one tag; names match in any letter case, the
// value keeps its own.
std::optional<std::string> attr(std::string_view tag, std::string_view name);

// FNV-1a over the path's bytes, from this program's own starting value; names the cache file.
std::uint64_t path_hash(std::string_view path);

// Decodes the picture (PNG, JPEG, GIF, BMP, ICO, ICNS), shrinks it to at most kIconSide on the
// longer side and, when a cache folder is given, writes the result there as "<hash>.png".
std::optional<Pixels> load(const std::filesystem::path& picture, const std::optional<std::filesystem::path>& cache_dir);

// Dark or light line art, or neither (full-bleed or colourful), with the one-colour flag.
InkReading ink_of(const Pixels& pixels);

// Each pixel (r, g, b, a) turned into (a - r, a - g, a - b, a).
Pixels flipped(const Pixels& pixels);

struct SharedIcons;

// The icons of every project folder for the whole run. Move-only; the shared map it holds with
// its loader threads outlives it while they run.
class ProjectIcons {
public:
    enum class State { Loading, Loaded, Missing, Ready };

    struct Options {
        std::optional<std::filesystem::path> cache_dir;  // none: decode in memory only
        gui::TextureMaker make_texture;                  // UI thread only
        std::function<void()> repaint;                   // any thread
    };

    ProjectIcons() = default;  // finds nothing, starts nothing
    explicit ProjectIcons(Options options);
    ~ProjectIcons();
    ProjectIcons(ProjectIcons&&) noexcept;
    ProjectIcons& operator=(ProjectIcons&&) noexcept;

    // The icon of the folder (with the picture the user chose, if any) once it is ready. The
    // first call for a key starts its loader thread; never blocks on files. UI thread.
    std::optional<Icon> get(const std::string& folder, const std::optional<std::string>& custom);

    // The map key: the folder, or the folder, U+0001 and the chosen picture.
    static std::string key_of(const std::string& folder, const std::optional<std::string>& custom);
    // Where a key stands; none before its first get.
    std::optional<State> state(const std::string& key) const;

private:
    std::shared_ptr<SharedIcons> shared_;
    Options options_;
    std::map<std::string, Icon> ready_;  // UI thread only: textures never leave it
};

}  // namespace project_icon
