#pragma once
// The recorded output of the real agent tools in tests/fixtures/recordings (their README tells
// the format), read for feeding a screen model at the recorded times, or played onto a real pty by
// replay_agent.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct Recorded {
    enum class Kind { Size, Output, Resize, Input };
    std::uint64_t ms = 0;  // since the recording started
    Kind kind = Kind::Output;
    std::string bytes;  // Output: what the tool wrote; Input: the keys typed
    std::uint16_t rows = 0, cols = 0;
};

std::filesystem::path recording_path(const std::string& name);
std::vector<Recorded> read_recording(const std::string& name);
// The bytes a record's escaped text stands for.
std::string unescape_recorded(std::string_view text);

}  // namespace testing_support
