#pragma once
// The thirteen chimes, synthesised once into WAV files in the data folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chimes {

// Whether `name` is one of the chimes (exact, case and spaces included).
bool is_chime(const std::string& name);

// The chime's samples: 44.1 kHz mono, peak at 0.22 of full scale. Empty for an unknown name.
std::vector<std::int16_t> synthesize(const std::string& name);

// A 16-bit mono PCM WAV file holding the samples.
std::vector<unsigned char> wav_bytes(const std::vector<std::int16_t>& samples);

// The chime's file under `folder`/sounds, written the first time (through a temporary name, so a
// crash never leaves half a file that later runs would play); none for an unknown name or when
// the file cannot be made.
std::optional<std::filesystem::path> file(const std::filesystem::path& folder, const std::string& name);

}  // namespace chimes
