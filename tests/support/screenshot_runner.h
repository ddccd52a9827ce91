#pragma once
// Runs the real program in screenshot mode on the test's display (Xvfb in the test command) with
// a temporary HOME and data folder, and reads the picture back for pixel checks.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // straight RGBA
    Rgba pixel(int x, int y) const;
    // Share of the pixels in [x0,x1)×[y0,y1) within `tolerance` of `color` on every channel.
    double share_near(int x0, int y0, int x1, int y1, Rgba color, int tolerance = 2) const;
};

std::optional<Image> load_png(const std::filesystem::path& path);

struct RunResult {
    int exit_code = -1;  // -1: killed by the time limit
    std::string err;
    std::string out;
};

// Runs `program args...` with the environment changed by `env` (an empty value unsets), killed
// after `timeout_s`.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, int timeout_s = 60);

// True when the tests have a display to open windows on.
bool have_display();

}  // namespace testing_support
