#pragma once
// Names that screenshot mode's variables give, matched ignoring ASCII case.
#include <optional>
#include <string_view>

#include "app/settings_page.h"
#include "theme/theme_name.h"

namespace app {

// "appearance", "agents", "notifications", "voice call", "shortcuts", "sync", "updates".
std::optional<SettingsPage> settings_page_named(std::string_view name);
// A theme by its label: "dark" … "doors 98" (with the space).
std::optional<theme::ThemeName> theme_named(std::string_view name);

}  // namespace app
