#pragma once
// The record file one machine writes for the others: pretty JSON in a fixed member order, and
// a strict reader for what the others wrote (a key given twice or a wrong type refuses the
// whole file).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cloud_sync/mac_setup.h"

namespace cloud_sync {

// Records larger than this are not read: a machine with hundreds of projects stays far below.
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;

// "mac-<id>.json"; none when the id could not name a file of the folder.
std::optional<std::string> record_file_name(const std::string& mac_id);

// The file's bytes; none when the record cannot be written (text that is not UTF-8).
std::optional<std::string> record_bytes(const MacSetup& record);

// The record in a file's text; none when the text is not a readable record. Projects whose path
// is not an acceptable stored path are left out.
std::optional<MacSetup> read_record(std::string_view text);

}  // namespace cloud_sync
