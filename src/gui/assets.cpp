/*
 * Hands out the three fonts and the window icon linked into the program as byte spans over pairs
 * of C symbols, one array and one size per file. shared_bytes turns such a span into a shared
 * vector, so a font set can hold the bytes without copying an embedded file again for each use.
 */
#include "gui/assets.h"

#include <map>
#include <mutex>

// Declares the two symbols each embedded file brings: its bytes and their count.
#define QM_ASSET(name)                                \
    extern "C" const unsigned char qm_asset_##name[]; \
    extern "C" const unsigned long qm_asset_##name##_size;

QM_ASSET(geist_regular)
QM_ASSET(jetbrains_mono_regular)
QM_ASSET(pixelify_sans_regular)
QM_ASSET(window_icon)

namespace gui {

std::span<const unsigned char> geist_regular() { return {qm_asset_geist_regular, qm_asset_geist_regular_size}; }
std::span<const unsigned char> jetbrains_mono_regular() {
    return {qm_asset_jetbrains_mono_regular, qm_asset_jetbrains_mono_regular_size};
}
std::span<const unsigned char> pixelify_sans_regular() {
    return {qm_asset_pixelify_sans_regular, qm_asset_pixelify_sans_regular_size};
}
std::span<const unsigned char> window_icon_png() { return {qm_asset_window_icon, qm_asset_window_icon_size}; }

std::shared_ptr<const std::vector<unsigned char>> shared_bytes(std::span<const unsigned char> data) {
    static std::mutex mutex;
    static std::map<const unsigned char*, std::shared_ptr<const std::vector<unsigned char>>> cache;
    std::lock_guard lock(mutex);
    // Keyed by the span's start address alone; the first call for an address copies the bytes
    // under the lock, and every later call for that address returns the same copy.
    auto& slot = cache[data.data()];
    if (!slot) slot = std::make_shared<const std::vector<unsigned char>>(data.begin(), data.end());
    return slot;
}

}  // namespace gui
