// The pages whose subsystems are built elsewhere: their title and a short note for now.
#include <imgui.h>

#include "app/quillmesh.h"
#include "app/settings_layout.h"
#include "app/settings_widgets.h"

namespace app {

bool Quillmesh::settings_later(const theme::Theme& t, SettingsPage page) {
    page_title(t.text, t.text_dim, settings_page_name(page), "Quillmesh keeps itself up to date.");
    text_line("These settings come in a later version of Quillmesh.", 13, t.text_faint, true);
    return false;
}

}  // namespace app
