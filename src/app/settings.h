#pragma once
// The user's settings: one flat record stored under "settings" in state.json, written in the
// order of its members. Nineteen of the keys travel between the user's machines.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_value/json_value.h"
#include "theme/theme_name.h"

namespace app {

struct Settings {
    theme::ThemeName theme = theme::ThemeName::Dark;
    float ui_size = 13.0f;
    float term_size = 13.0f;
    std::string claude_cmd = "claude";
    std::string claude_args;
    bool resume = true;
    bool notify = true;
    bool confirm_quit = true;
    bool remote_control = true;
    std::string voice = "alloy";
    float voice_speed = 1.0f;
    std::string language = "Hebrew";
    std::string model = "gpt-realtime-mini";
    std::uint32_t max_minutes = 10;
    bool full_duplex = false;
    bool echo_cancel = true;
    bool auto_resume = true;
    std::string default_model;
    std::string default_effort;
    bool finish_sound = true;
    bool keep_awake = true;
    std::string ui_font = "Default";
    std::string term_font = "Default";
    bool taskbar = false;
    bool doors_boot = true;
    std::string finish_sound_name = "Soft bell";
    bool needs_sound = true;
    std::string needs_sound_name = "Knock knock";
    bool finish_note = true;
    std::string open_with = "auto";
    std::uint8_t diff_palette = 0;
    bool update_check = true;
    std::string skipped_version;
    std::string last_version;
    bool workers_enabled = true;
    bool workers_ask = true;
    std::string codex_cmd = "codex";
    std::string codex_model;
    std::string codex_effort;
    // The folder a sync tool keeps the same on every machine; empty: sync has nowhere to go.
    // It stays on this machine, since each machine mounts its own.
    std::string sync_folder;

    bool operator==(const Settings&) const = default;

    // All 40 keys as a map ordered by key, floats widened to 64 bits (1.05 gives
    // 1.0499999523162842). Settings taken over from another machine go through this map.
    nlohmann::json serialize() const;
};

// The keys that travel between machines, in the order they are looked up.
inline constexpr std::array<std::string_view, 19> kSharedSettingKeys = {
    "theme",  "ui_size",     "term_size", "default_model", "default_effort",    "codex_model", "codex_effort",
    "resume", "auto_resume", "notify",    "finish_sound",  "finish_sound_name", "finish_note", "open_with",
    "voice",  "voice_speed", "language",  "model",         "max_minutes"};

// The shared keys of the settings with their values, ordered by key.
nlohmann::json shared_settings(const Settings& settings);

// The compact text of shared_settings: the change detector of the shared settings.
std::string shared_settings_json(const Settings& settings);

// Reads settings from a parsed value (another machine's map goes through here): the same strict
// rules as inside the state file.
std::optional<Settings> read_settings(const nlohmann::json& value, std::string* error = nullptr);

}  // namespace app
