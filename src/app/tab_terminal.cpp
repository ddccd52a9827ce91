// The one source of the model that sees the terminal's definition: a tab owns its terminal
// through a unique_ptr of a type the headers only declare, so destroying and moving tabs, and
// reading the facts the status needs, live here.
#include "app/tab.h"

#if __has_include("term/terminal.h")
#include "term/terminal.h"

namespace app {

TerminalFacts terminal_facts(const term::Terminal& t) {
    TerminalFacts f;
    f.ended = (t.pty && t.exited->load()) || t.start_error.has_value();
    f.last_output_ms = t.last_output_ms->load();
    f.at_shell_prompt = t.at_shell_prompt();
    f.title = t.title();
    return f;
}

}  // namespace app

#else
// Until the terminal module is part of the build no tab can hold a terminal.
namespace term {
class Terminal {};
}  // namespace term

namespace app {

TerminalFacts terminal_facts(const term::Terminal&) { return {}; }

}  // namespace app
#endif

namespace app {

Tab::Tab() = default;
Tab::~Tab() = default;
Tab::Tab(Tab&&) noexcept = default;
Tab& Tab::operator=(Tab&&) noexcept = default;

void Tab::stop() { terminal.reset(); }

}  // namespace app
