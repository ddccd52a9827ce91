#pragma once
// Whether a downloaded archive is the one the release site published, and signed by us.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// The file's SHA-256 in lower-case hexadecimal; none with the error text when it cannot be read.
std::optional<std::string> sha256_file(const std::filesystem::path& file, std::string* error = nullptr);

// The fingerprint a fingerprint file names: its first white-space-separated word, lower-cased.
std::string fingerprint_word(std::string_view answer);

// Both are 64 characters long and equal.
bool fingerprints_match(std::string_view expected, std::string_view actual);

// Whether `signature` (the Base64 text of a raw 64-byte Ed25519 signature, white space around it
// allowed) signs the file's bytes under the PEM public key.
bool signed_by_us(const std::filesystem::path& archive, std::string_view signature, std::string_view public_key_pem);

}  // namespace update
