#pragma once
// Opening a link: web addresses in the browser, files in the editor chosen in the settings
// (`open_with`: "cursor", "vscode", "zed", "sublime", "auto" or "default").
#include <string>
#include <string_view>
#include <vector>

#include "links/links.h"
#include "platform/opener.h"

namespace links {

// "Cursor", "Visual Studio Code", "Zed", "Sublime Text", or "default app"; "auto" names the
// first installed editor in that order.
std::string editor_label(std::string_view open_with);

// Whether an editor, by its name ("Zed") or `open_with` value ("zed"), has its command on PATH.
bool installed(std::string_view editor);

// The command that opens the link; empty when there is nothing to open (an address that is not
// a web address). What no editor takes goes to `opener`, the desktop's default application.
std::vector<std::string> open_command(const Link& link, std::string_view open_with,
                                      const std::string& opener = "xdg-open");

// Starts that command and returns at once; a failure is told to `watch` (platform/opener.h).
void open(const Link& link, std::string_view open_with, const std::string& opener = "xdg-open",
          platform::OpenerWatch watch = {});

}  // namespace links
