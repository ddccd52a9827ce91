// The theme, the boot splash that greets the retro skin, and the fonts the settings ask for.
#include <imgui.h>

#include <cstdlib>

#include "app/boot_splash.h"
#include "app/quillmesh.h"
#include "chimes/player.h"

namespace app {

bool starts_boot_splash(theme::ThemeChange change, bool retro, bool doors_boot, bool screenshot, bool boot_env) {
    if (!retro || !doors_boot) return false;
    if (change == theme::ThemeChange::First) return !screenshot || boot_env;
    return change == theme::ThemeChange::Theme;
}

void Quillmesh::apply_theme_and_fonts() {
    theme::ThemeChange change = active_theme_.update(ImGui::GetCurrentContext(), settings.theme, settings.ui_size);
    if (starts_boot_splash(change, theme().retro, settings.doors_boot, screenshot_mode(),
                           std::getenv("QUILLMESH_DOORS_BOOT") != nullptr)) {
        boot_splash_start = now();
        if (!screenshot_mode() && settings.finish_sound && data_dir_) chimes::play(*data_dir_, "Doors start");
    }
    // Installed between frames (before_frame), when the atlas may change.
    fonts_wanted_ = gui::FontRequest{theme().retro, settings.ui_font, settings.term_font};
}

}  // namespace app
