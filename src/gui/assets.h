#pragma once
// Files linked into the program: its three fonts and the window icon.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace gui {

std::span<const unsigned char> geist_regular();
std::span<const unsigned char> jetbrains_mono_regular();
std::span<const unsigned char> pixelify_sans_regular();
std::span<const unsigned char> window_icon_png();

// An embedded file as shared bytes for a font set (copied once, then shared).
std::shared_ptr<const std::vector<unsigned char>> shared_bytes(std::span<const unsigned char> data);

}  // namespace gui
