#pragma once
// The recorded output of the real agent tools in tests/fixtures/recordings (their README tells
// the format), read for feeding a screen model at the recorded times, or played onto a real pty by
// tests/fixtures/replay.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Recorded {
    enum class Kind { Size, Output, Resize };
    std::uint64_t ms = 0;  // since the recording started
    Kind kind = Kind::Output;
    std::string bytes;  // Output: what the tool wrote
    std::uint16_t rows = 0, cols = 0;
};

std::filesystem::path recording_path(const std::string& name);
std::vector<Recorded> read_recording(const std::string& name);

}  // namespace testing_support
