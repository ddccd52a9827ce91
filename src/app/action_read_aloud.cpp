// "Read aloud": a selection or the agent's last reply, spoken by the synthesizer.
#include "app/quillmesh.h"
#include "app/read_aloud_text.h"
#include "context/context.h"
#include "platform/speech.h"
#include "utf8_text/utf8_text.h"

namespace app {

// With no text given, the tab's last reply is read; a closed tab or one without a session leaves
// nothing, and the notice below tells so.
void Quillmesh::read_aloud(const std::optional<std::string>& given, std::uint64_t id) {
    std::optional<std::string> text = given;
    if (!text) {
        std::size_t p = 0;
        Tab* tab = find_tab(id, &p);
        if (tab && tab->session_id) text = context::last_reply(projects[p].path, *tab->session_id);
    }
    // Text of white space alone counts as nothing to read.
    if (!text || utf8_text::trim(*text).empty()) {
        show_notice("Nothing to read yet: select some text, or wait for Claude's reply.");
        return;
    }
    // One reading at a time: the one under way stops before the next starts.
    if (reading_) reading_->stop();
    reading_ = platform::speak(speakable_text(*text), counts_as_hebrew(*text), action_services.speech_program);
}

}  // namespace app
