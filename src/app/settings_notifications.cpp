// The Notifications page: the two sounds with their ▶ preview, the note, the desktop
// notification, and a mute switch per project.
#include <imgui.h>

#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "app/settings_widgets.h"
#include "platform/wording.h"

namespace app {

namespace {

const std::vector<std::string> kNeedsSounds = {"Knock knock", "Doors ding", "Retro beep", "Little tada"};
const std::vector<std::string> kChimes = {"Soft bell",  "Two notes", "Droplet", "Marimba",
                                          "Wind chime", "Warm hum",  "Rising",  "Glass bowl"};
const std::vector<std::string> kSystemSounds = {"Glass", "Ping", "Pop", "Tink", "Purr", "Hero", "Bottle", "Submarine"};

// The chimes and the system sounds, after the given first ones; system sounds stored bare.
std::vector<Choice> sound_choices(bool with_needs_sounds) {
    std::vector<Choice> out;
    if (with_needs_sounds)
        for (const std::string& n : kNeedsSounds) out.push_back({n, n});
    for (const std::string& n : kChimes) out.push_back({n, n});
    for (const std::string& n : kSystemSounds)
        out.push_back({n, n + " (" + std::string(platform::kSystemSoundTag) + ")"});
    return out;
}

}  // namespace

bool Quillmesh::settings_notifications(const theme::Theme& t) {
    Settings& s = settings;
    bool changed = false;
    page_title(t.text, t.text_dim, "Notifications", "What happens when an agent needs you, and when it finishes.");

    // Switch, ▶ and the list, from the right; a newly picked sound plays at once.
    auto sound_control = [&](bool& on, std::string& name, const char* salt, const std::vector<Choice>& choices) {
        return [&, salt](RowControl& at) {
            bool c = setting_toggle(at, t, on, salt);
            at.space(6);
            if (play_button(at, t)) play_sound(name);
            if (dropdown(at, salt, choices, name)) {
                play_sound(name);
                c = true;
            }
            return c;
        };
    };
    static const std::vector<Choice> needs_choices = sound_choices(true);
    static const std::vector<Choice> finish_choices = sound_choices(false);
    // The description wraps before the three controls at their smallest, also in a small window.
    // The dropdown's room also keeps the 4 points dropdown_width takes off.
    auto sound_least = [&](const std::vector<Choice>& choices) {
        return kSwitchWidth + 6 + play_button_width() + dropdown_least(choices) + 4 +
               2 * ImGui::GetStyle().ItemSpacing.x;
    };

    section(t.text_faint, "When an agent needs you");
    changed |= settings_row(
        t, "Play a sound", "When an agent stops to ask you something (Your move). Pick one and press ▶ to hear it.",
        sound_control(s.needs_sound, s.needs_sound_name, "needs_sound", needs_choices), sound_least(needs_choices));

    section(t.text_faint, "When an agent finishes");
    changed |=
        settings_row(t, "Play a sound", "A short, soft chime for every finished task. Pick one and press ▶ to hear it.",
                     sound_control(s.finish_sound, s.finish_sound_name, "finish_sound", finish_choices),
                     sound_least(finish_choices));
    changed |= settings_row(t, "Show a small note", "\"✓ my-website · Claude 1 finished\" at the bottom of the window.",
                            [&](RowControl& at) { return setting_toggle(at, t, s.finish_note, "finish_note"); });
    changed |= settings_row(t, platform::kNotificationRowLabel, "When an agent you are not looking at is ready.",
                            [&](RowControl& at) { return setting_toggle(at, t, s.notify, "notify"); });

    section(t.text_faint, "Projects");
    text_line("Switch a project off to mute its sound, notes and notifications. Right-click a project does the same.",
              12.5f, t.text_dim, true);
    ImGui::Dummy(ImVec2(0, 4));
    for (std::size_t i = 0; i < projects.size(); ++i) {
        Project& p = projects[i];
        ImGui::PushID(int(i));
        changed |= settings_row(t, p.name, p.muted ? "Muted" : "Sound and notes on", [&](RowControl& at) {
            bool on = !p.muted;
            if (!setting_toggle(at, t, on, "mute")) return false;
            p.muted = !on;
            return true;
        });
        ImGui::PopID();
    }
    return changed;
}

}  // namespace app
