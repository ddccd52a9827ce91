#pragma once
// What the quit and close-project questions say, worked out apart from drawing them.
#include <cstddef>
#include <string>
#include <vector>

namespace app {

struct Sentence {
    std::string text;
    bool emphasized = false;  // about working agents or the call
};

// "N agents are still working and will be stopped mid-task." (the quit question and a restart).
std::string working_sentence(std::size_t working);

// What the next start brings back of the open projects, as the quit question tells it.
enum class ComesBack { Nothing, Tabs, TabsWithClaude };

std::vector<Sentence> quit_sentences(bool call_going, std::size_t working, std::size_t running, ComesBack back);

// The button that keeps the program running minimized; none without running tabs.
std::string keep_button_label(std::size_t working, std::size_t running);

std::string close_project_sentence(std::size_t running);

struct Project;
// The project's tabs whose process was started and has not exited.
std::size_t running_tabs(const Project& p);

}  // namespace app
