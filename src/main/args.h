#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace entry {

// What the command line asks for before any window opens.
struct CommandLine {
    enum class Ask { Run, Help, Version, Refuse };
    Ask ask = Ask::Run;
    std::string refusal;                    // for Refuse: the sentence that says why
    std::optional<std::string> screenshot;  // for Run: the picture to take instead of a normal start
};

// Reads the options in order; the first of --help (-h), --version, an unknown option or an option
// without its value decides. The argument after --screenshot is its path whatever it looks like
// (the first --screenshot wins); arguments that are not options are ignored.
CommandLine read_command_line(const std::vector<std::string>& args);

// The --help text: the options and the environment variables the program reads.
std::string usage();

// The --version line.
std::string version_line();

// The window size screenshot mode is asked for ("800x500" in QUILLMESH_SHOT_SIZE), kept at least
// at the window's smallest size; none for anything else.
std::optional<std::pair<int, int>> screenshot_size(const char* text, int min_width, int min_height);

}  // namespace entry
