#pragma once
// Screenshot mode's pieces that need no window: reading its variables and writing the picture.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Frames to wait before the capture: an optional "+" and decimal digits; anything else gives 120.
std::uint64_t shot_frames(const char* value);

// "x,y" with blanks allowed around each number; none when it does not parse.
std::optional<std::pair<float, float>> parse_right_click(const char* value);

// An optional "+" and decimal digits in 0..255.
std::optional<std::uint8_t> parse_u8(const char* value);

// Premultiplied to straight alpha, in place (RGBA bytes).
void unpremultiply(std::vector<unsigned char>& rgba);

// Creates the parent folders and writes the image in the format of the path's extension.
// Returns the error sentence on failure.
std::optional<std::string> write_image(const std::string& path, int width, int height,
                                       const std::vector<unsigned char>& rgba);

}  // namespace app
