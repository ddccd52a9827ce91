#pragma once
// Showing a file in the file manager: the desktop's FileManager1.ShowItems over D-Bus selects it
// in its folder; without that service the folder holding it is opened with xdg-open. Runs on a
// thread of its own and returns at once; only the opener's failure is told.
#include <string>
#include <string_view>

#include "platform/opener.h"
#include "platform/wording.h"

namespace platform {

// The file manager as the window's texts name it ("Reveal in File Manager").

// A file:// address of an absolute path, every byte but unreserved ones and "/" percent-encoded.
std::string file_uri(std::string_view path);

// The folder holding the path ("/" for "/a", "." for a bare name).
std::string parent_folder(std::string_view path);

// `opener` opens the parent folder when the file manager service is missing; its failure is told
// to `watch` (platform/opener.h), from the reveal's thread when it cannot be started.
void reveal(const std::string& path, const std::string& opener = "xdg-open", OpenerWatch watch = {});

}  // namespace platform
