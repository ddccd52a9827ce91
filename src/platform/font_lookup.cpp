/*
 * Looks up installed font files through fontconfig: the face of a named family closest to regular,
 * or a short list of faces covering one character. Both lookups hold one mutex, whose first use
 * also initializes fontconfig, so their fontconfig calls never overlap. Each builds a pattern,
 * asks fontconfig for candidates, reads file and face index from each, and destroys every
 * fontconfig object it created before returning.
 */
#include "platform/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// fontconfig's library state is shared: one caller at a time.
std::mutex& fontconfig_mutex() {
    static std::mutex m;
    static std::once_flag init;
    // FcInit runs once, on the very first lookup, before any lock is handed out.
    std::call_once(init, [] { FcInit(); });
    return m;
}

}  // namespace

std::optional<FontFile> find_font_family(const std::string& family) {
    std::lock_guard lock(fontconfig_mutex());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    // Lists only fonts whose family matches the pattern, each carrying just the file, index,
    // weight, slant and width requested above.
    FcFontSet* list = FcFontList(nullptr, pattern, objects);
    std::optional<FontFile> best;
    int best_score = INT_MAX;
    if (list) {
        for (int i = 0; i < list->nfont; ++i) {
            FcPattern* font = list->fonts[i];
            FcChar8* file = nullptr;
            // These defaults stand in for properties a font lacks, so such a font scores as
            // regular, upright and normal width.
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FcPatternGetInteger(font, FC_WIDTH, 0, &width);
            // Prefer upright, normal width, weight nearest to regular; variable fonts report
            // a range and come out as their default instance.
            int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN) * 1000 +
                        std::abs(width - FC_WIDTH_NORMAL) * 10;
            // Strict less-than keeps the earliest listed face on a tie. For example, bold upright
            // (weight 200) scores 120 and regular italic scores 1000, so bold upright wins.
            if (score < best_score) {
                best_score = score;
                // Keeps only the low 16 bits of the index, the face's number in its collection;
                // the path is copied into the string before the font set is destroyed below.
                best = FontFile{reinterpret_cast<const char*>(file), index & 0xFFFF};
            }
        }
        FcFontSetDestroy(list);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return best;
}

std::vector<FontFile> find_fonts_for_char(char32_t c, const char* generic_family) {
    std::lock_guard lock(fontconfig_mutex());
    std::vector<FontFile> found;
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, FcChar32(c));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic_family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Config and default substitutions turn the generic family into concrete preferred families
    // before sorting.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Sorted by closeness; only the faces whose own character map has the character are kept.
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        // Stops after four covering faces.
        for (int i = 0; i < sorted->nfont && found.size() < 4; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcCharSet* covered = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &covered) != FcResultMatch || !FcCharSetHasChar(covered, c))
                continue;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            found.push_back({reinterpret_cast<const char*>(file), index & 0xFFFF});
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(chars);
    return found;
}

}  // namespace platform
