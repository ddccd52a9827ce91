/*
 * Turns the font names from the settings into a gui::FontSet: keyed font data plus two ordered key
 * lists, proportional and monospace. Names the program ships resolve to its embedded fonts, and
 * the other offered names go through platform::find_font_family; any other name resolves to
 * nothing. font_set_for starts from terminal_fonts, puts the chosen or pixel face in front of the
 * built-in one, and appends each fallback that is installed. load_fonts_for installs the result
 * into a given ImGui context.
 */
#include "main/fonts.h"

#include <imgui.h>

#include <initializer_list>

#include "gui/assets.h"
#include "platform/font_lookup.h"

namespace entry {

namespace {

// Maps a settings name to the family to ask fontconfig for; collection_face picks one face inside
// a .ttc or .otc file.
struct SystemFont {
    const char* name;
    const char* family;   // fontconfig family
    int collection_face;  // face to take when the file is a collection
};

// Names the settings offer that are not held by the program: looked up by family.
const SystemFont kSystemFonts[] = {
    {"SF Pro", "SF Pro", 0},           {"Helvetica Neue", "Helvetica Neue", 0},
    {"Avenir Next", "Avenir Next", 7}, {"Menlo", "Menlo", 0},
    {"SF Mono", "SF Mono", 0},         {"Monaco", "Monaco", 0},
    {"Courier New", "Courier New", 0},
};

// Only these three endings count, matched exactly, so ".Ttc" or ".OTC" is treated as a single font
// and keeps the looked-up index.
bool is_collection(const std::string& path) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".ttc") || ends(".otc") || ends(".TTC");
}

// Tries the families in order and returns the first one whose file is both found and readable; a
// family that resolves but fails to read moves on to the next. With the default of -1, or for a
// file that is not a collection, the face is the index returned by the lookup; so Avenir Next gets
// face 7 only when its file is a collection.
std::optional<gui::FontData> system_font(std::initializer_list<const char*> families, int collection_face = -1) {
    for (const char* family : families) {
        auto file = platform::find_font_family(family);
        if (!file) continue;
        auto bytes = gui::read_font_file(file->path);
        if (!bytes) continue;
        int face = collection_face >= 0 && is_collection(file->path) ? collection_face : file->index;
        return gui::FontData{bytes, face};
    }
    return std::nullopt;
}

// One fallback slot: its key in the set and which of the two lists it joins.
struct Fallback {
    const char* key;
    std::initializer_list<const char*> families;  // the first one installed serves
    bool proportional;
    bool monospace;
};

// Hebrew letters, the symbols the window draws, box drawing and braille come from these, in order.
const Fallback kFallbacks[] = {
    {"arial-hebrew", {"Noto Sans Hebrew", "DejaVu Sans"}, true, true},
    {"menlo", {"DejaVu Sans Mono"}, false, true},
    {"apple-symbols", {"Noto Sans Symbols2"}, true, true},
    {"noto-symbols", {"Noto Sans Symbols"}, true, true},
    {"arial-unicode", {"DejaVu Sans", "FreeSans"}, true, true},
    {"noto-math", {"Noto Sans Math"}, true, true},  // ⧉ of the copy entries
};

}  // namespace

// Geist and JetBrains Mono come from the program's own bytes, so they always yield data; a system
// name yields none when no file is found or the file cannot be read.
std::optional<gui::FontData> font_choice(const std::string& name) {
    if (name == "Geist") return gui::FontData{gui::shared_bytes(gui::geist_regular()), 0};
    if (name == "JetBrains Mono") return gui::FontData{gui::shared_bytes(gui::jetbrains_mono_regular()), 0};
    for (const SystemFont& f : kSystemFonts)
        if (name == f.name) return system_font({f.family}, f.collection_face);
    return std::nullopt;
}

gui::FontSet terminal_fonts(const std::string& term_font) {
    gui::FontSet set;
    // The program's own fonts stand where a toolkit would keep its built-in ones.
    set.fonts["builtin-mono"] = {gui::shared_bytes(gui::jetbrains_mono_regular()), 0};
    set.monospace = {"builtin-mono"};
    if (auto data = font_choice(term_font)) {
        set.fonts["chosen-term"] = *data;
        // Inserted in front, so the chosen face precedes the built-in JetBrains Mono; with
        // "Default" or an unknown name, the list holds only builtin-mono.
        set.monospace.insert(set.monospace.begin(), "chosen-term");
    }
    return set;
}

gui::FontSet font_set_for(bool retro, const std::string& ui_font, const std::string& term_font) {
    gui::FontSet set = terminal_fonts(term_font);
    set.fonts["builtin-ui"] = {gui::shared_bytes(gui::geist_regular()), 0};
    set.proportional = {"builtin-ui"};

    // In retro mode the chosen UI font is never looked up; instead the pixel font goes in front of
    // the built-in Geist.
    if (!retro) {
        if (auto data = font_choice(ui_font)) {
            set.fonts["chosen-ui"] = *data;
            set.proportional.insert(set.proportional.begin(), "chosen-ui");
        }
    }
    if (retro) {
        set.fonts["doors-pixel"] = {gui::shared_bytes(gui::pixelify_sans_regular()), 0};
        set.proportional.insert(set.proportional.begin(), "doors-pixel");
    }
    // Fallbacks come after everything else, in table order; every entry joins the monospace list
    // and all but menlo also join the proportional one. A fallback with none of its families
    // installed is left out.
    for (const Fallback& f : kFallbacks) {
        auto data = system_font(f.families);
        if (!data) continue;
        set.fonts[f.key] = *data;
        if (f.proportional) set.proportional.push_back(f.key);
        if (f.monospace) set.monospace.push_back(f.key);
    }
    return set;
}

// Makes ctx current only for the install, because Fonts::of_current acts on the current context,
// then restores the caller's context.
void load_fonts_for(ImGuiContext* ctx, bool retro, const std::string& ui_font, const std::string& term_font) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(ctx);
    gui::Fonts::of_current().install(font_set_for(retro, ui_font, term_font));
    ImGui::SetCurrentContext(previous);
}

}  // namespace entry
