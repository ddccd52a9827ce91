// The pages whose subsystems are built elsewhere: their title and a short note for now. The
// Voice call page already shows the note a call without a key leaves for it.
#include <imgui.h>

#include "app/quillmesh.h"
#include "app/settings_layout.h"
#include "app/settings_widgets.h"

namespace app {

namespace {

const char* subtitle_of(SettingsPage page) {
    switch (page) {
        case SettingsPage::VoiceCall:
            return "Talk with an agent. Uses your own OpenAI account: about 2 to 5 cents a minute with Realtime "
                   "mini, about 3 times that with Realtime.";
        default:
            return "Quillmesh keeps itself up to date.";
    }
}

}  // namespace

bool Quillmesh::settings_later(const theme::Theme& t, SettingsPage page) {
    page_title(t.text, t.text_dim, settings_page_name(page), subtitle_of(page));
    text_line("These settings come in a later version of Quillmesh.", 13, t.text_faint, true);
    return false;
}

bool Quillmesh::settings_call(const theme::Theme& t) {
    const bool changed = settings_later(t, SettingsPage::VoiceCall);
    if (voice_key_message) text_line(*voice_key_message, 12, t.working, true);
    return changed;
}

}  // namespace app
