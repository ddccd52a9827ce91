// Every text ImGui draws or measures (titles, tabs, menus, widgets, painters) passes here on its
// way to the font, so a character the font lacks is asked of the glyph cache, which finds a face
// for it, and a character past U+FFFF is drawn instead of ImGui's U+FFFD. Debian's ImGui is a
// static library with 16-bit characters: the linker routes its text entry points through these
// functions (--wrap, see CMakeLists.txt), which then call ImGui's own.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "gui/glyph_cache.h"
#include "gui/glyph_slots.h"
#include "utf8_text/utf8_text.h"

namespace gui {

namespace {

// The font of the text being drawn or measured on this thread.
thread_local const ImFont* t_font = nullptr;

class Drawing {
public:
    explicit Drawing(const ImFont* font) : previous_(t_font) { t_font = font; }
    ~Drawing() { t_font = previous_; }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

private:
    const ImFont* previous_;
};

// The character of a well-formed four-byte sequence, which ImGui's decoder turns into U+FFFD.
char32_t four_byte_char(const char* s) {
    auto b = [s](int i) { return static_cast<unsigned char>(s[i]); };
    if ((b(0) & 0xF8) != 0xF0) return 0xFFFD;
    for (int i = 1; i < 4; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0xFFFD;
    char32_t c = char32_t(b(0) & 0x07) << 18 | char32_t(b(1) & 0x3F) << 12 | char32_t(b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    return c >= 0x10000 && c <= 0x10FFFF ? c : 0xFFFD;
}

// The UTF-8 of the character ImGui's `w` stands for, written into `bytes`.
const std::string& utf8_of(ImWchar w, std::string& bytes) {
    bytes.clear();
    utf8_text::append(bytes, char_of(w));
    return bytes;
}

}  // namespace

// Each entry point: ImGui's own function (`imgui_...`, the linker's __real_ name) and the one ImGui
// and the program call in its place (the __wrap_ name).
#define TEXT_ENTRY(ret, ours, imguis, params, symbol) \
    ret imguis params asm("__real_" symbol);           \
    ret ours params asm("__wrap_" symbol);

TEXT_ENTRY(int, char_from_utf8, imgui_char_from_utf8, (unsigned* out, const char* text, const char* end),
           "_Z18ImTextCharFromUtf8PjPKcS1_")
TEXT_ENTRY(ImVec2, calc_text_size, imgui_calc_text_size,
           (const ImFont* font, float size, float max_width, float wrap_width, const char* begin, const char* end,
            const char** remaining),
           "_ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_")
TEXT_ENTRY(void, add_text, imgui_add_text,
           (ImDrawList* dl, const ImFont* font, float size, const ImVec2& pos, ImU32 col, const char* begin,
            const char* end, float wrap_width, const ImVec4* clip),
           "_ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4")
// A text field keeps its text as 16-bit characters while it is edited: characters that need a
// slot go in as their slot and come back out as themselves, so editing keeps an emoji.
TEXT_ENTRY(int, str_from_utf8, imgui_str_from_utf8,
           (ImWchar * out, int out_size, const char* text, const char* end, const char** remaining),
           "_Z17ImTextStrFromUtf8PtiPKcS1_PS1_")
TEXT_ENTRY(int, str_to_utf8, imgui_str_to_utf8, (char* out, int out_size, const ImWchar* text, const ImWchar* end),
           "_Z15ImTextStrToUtf8PciPKtS1_")
TEXT_ENTRY(int, count_utf8_bytes, imgui_count_utf8_bytes, (const ImWchar* text, const ImWchar* end),
           "_Z27ImTextCountUtf8BytesFromStrPKtS0_")
TEXT_ENTRY(void, add_text_default, imgui_add_text_default,
           (ImDrawList* dl, const ImVec2& pos, ImU32 col, const char* begin, const char* end),
           "_ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_")

// ImGui decodes only characters past ASCII here. A character that needs a slot becomes its slot
// everywhere, as in the text fields' buffers: also in text pasted into a field, which ImGui
// decodes outside any drawing. Within a drawn or measured text the font is asked for it too.
int char_from_utf8(unsigned* out, const char* text, const char* end) {
    const int length = imgui_char_from_utf8(out, text, end);
    char32_t c = *out;
    if (c == 0xFFFD && length == 4) c = four_byte_char(text);
    const ImWchar at = imgui_char(c);
    *out = at;
    if (const ImFont* font = t_font; font && c >= 0x80 && !font->FindGlyphNoFallback(at))
        if (GlyphCache* cache = GlyphCache::existing()) cache->want(font, c);
    return length;
}

ImVec2 calc_text_size(const ImFont* font, float size, float max_width, float wrap_width, const char* begin,
                      const char* end, const char** remaining) {
    Drawing drawing(font);
    return imgui_calc_text_size(font, size, max_width, wrap_width, begin, end, remaining);
}

void add_text(ImDrawList* dl, const ImFont* font, float size, const ImVec2& pos, ImU32 col, const char* begin,
              const char* end, float wrap_width, const ImVec4* clip) {
    Drawing drawing(font ? font : dl->_Data->Font);
    imgui_add_text(dl, font, size, pos, col, begin, end, wrap_width, clip);
}

void add_text_default(ImDrawList* dl, const ImVec2& pos, ImU32 col, const char* begin, const char* end) {
    Drawing drawing(dl->_Data->Font);
    imgui_add_text_default(dl, pos, col, begin, end);
}

int str_from_utf8(ImWchar* out, int out_size, const char* text, const char* end, const char** remaining) {
    ImWchar* at = out;
    while (at < out + out_size - 1 && (!end || text < end) && *text) {
        unsigned c = 0;
        const int length = imgui_char_from_utf8(&c, text, end);
        if (c == 0xFFFD && length == 4) c = four_byte_char(text);
        text += length;
        if (c == 0) break;
        *at++ = imgui_char(c);
    }
    *at = 0;
    if (remaining) *remaining = text;
    return int(at - out);
}

int str_to_utf8(char* out, int out_size, const ImWchar* text, const ImWchar* end) {
    char* at = out;
    std::string bytes;
    while (at < out + out_size - 1 && (!end || text < end) && *text) {
        utf8_of(*text++, bytes);
        if (int(bytes.size()) > out + out_size - 1 - at) break;  // a character is never cut
        at = std::copy(bytes.begin(), bytes.end(), at);
    }
    *at = 0;
    return int(at - out);
}

int count_utf8_bytes(const ImWchar* text, const ImWchar* end) {
    int count = 0;
    std::string bytes;
    while ((!end || text < end) && *text) count += int(utf8_of(*text++, bytes).size());
    return count;
}

}  // namespace gui
