// The one source of the model that sees the terminal's definition: a tab owns its terminal
// through a unique_ptr of a type its header only declares, so destroying and moving tabs, and
// reading the facts the status needs, live here.
#include "app/tab.h"
#include "term/terminal.h"

namespace app {

TerminalFacts terminal_facts(term::Terminal& t) {
    TerminalFacts f;
    f.ended = (t.has_process() && t.exited()) || t.start_error().has_value();
    f.last_output_ms = t.last_output_ms();
    f.at_shell_prompt = t.at_shell_prompt();
    f.title = t.title();
    return f;
}

Tab::Tab() = default;
Tab::~Tab() = default;
Tab::Tab(Tab&&) noexcept = default;
Tab& Tab::operator=(Tab&&) noexcept = default;

void Tab::stop() { terminal.reset(); }

}  // namespace app
