/*
 * Hands out private-use code points as slots from one process-wide table, guarded by a mutex. Each
 * character gets its slot on first use and keeps it. The forward map answers imgui_char and
 * slot_of, and the reverse map answers char_of. Slots are never given back, so after the block's
 * 6400 code points are used, every further character stays at U+FFFD.
 */
#include "gui/glyph_slots.h"

#include <mutex>
#include <unordered_map>

namespace gui {

namespace {

constexpr char32_t kFirstSlot = 0xE000, kLastSlot = 0xF8FF;  // the Basic Multilingual Plane's private-use block

struct Slots {
    std::mutex mutex;
    std::unordered_map<char32_t, ImWchar> of;
    std::unordered_map<ImWchar, char32_t> back;  // slot -> the character it stands for
    char32_t next = kFirstSlot;
};

// A function-local static, built on the first call from whichever thread comes first.
Slots& slots() {
    static Slots s;
    return s;
}

}  // namespace

bool needs_slot(char32_t c) { return c > 0xFFFF || (c >= kFirstSlot && c <= kLastSlot); }

ImWchar imgui_char(char32_t c) {
    if (!needs_slot(c)) return ImWchar(c);
    if (c > 0x10FFFF) return ImWchar(0xFFFD);
    Slots& s = slots();
    std::lock_guard lock(s.mutex);
    // The entry starts as U+FFFD, so a character that arrives once every slot is taken keeps
    // U+FFFD for good and is not tried again; slot_of reports such an entry as having no slot.
    auto [it, added] = s.of.try_emplace(c, ImWchar(0xFFFD));
    if (added && s.next <= kLastSlot) {
        it->second = ImWchar(s.next++);
        s.back.emplace(it->second, c);
    }
    return it->second;
}

std::optional<ImWchar> slot_of(char32_t c) {
    if (!needs_slot(c)) return std::nullopt;
    Slots& s = slots();
    std::lock_guard lock(s.mutex);
    auto it = s.of.find(c);
    if (it == s.of.end() || it->second == 0xFFFD) return std::nullopt;
    return it->second;
}

char32_t char_of(ImWchar w) {
    if (w < kFirstSlot || w > kLastSlot) return w;
    Slots& s = slots();
    std::lock_guard lock(s.mutex);
    auto it = s.back.find(w);
    return it == s.back.end() ? char32_t(w) : it->second;
}

}  // namespace gui
