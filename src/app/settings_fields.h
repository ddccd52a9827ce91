/*
 * Lists every stored key of the settings record next to the Settings member it fills, so sources
 * that read or write the record share one table. Plain entries use `field`. Numeric entries use
 * `ranged` and carry their minimum and maximum from setting_ranges. The EnumForms specialisation
 * gives the theme enum a text form: `parse` turns a stored name back into a ThemeName, and `name`
 * gives the stored form of a value.
 */
#pragma once
// The key table of the settings record, for the sources that read or write it.
#include "app/record_codec.h"
#include "app/setting_ranges.h"
#include "app/settings.h"

namespace app::record {

// `parse` passes on theme_name_of's optional unchanged, so a name with no matching theme comes
// back empty rather than as some default theme.
template <>
struct EnumForms<theme::ThemeName> {
    static std::optional<theme::ThemeName> parse(std::string_view name) { return theme::theme_name_of(name); }
    static std::string_view name(theme::ThemeName value) { return theme::stored_form(value); }
};

template <>
struct Fields<Settings> {
    using S = Settings;
    // The table's entries are not in Settings member order. Each key string is the name a member
    // is stored under, so renaming one here changes which stored value that member reads.
    static constexpr std::array list = {
        field<&S::theme>("theme"),
        ranged<&S::ui_size, kUiSizeMin, kUiSizeMax>("ui_size"),
        ranged<&S::term_size, kTermSizeMin, kTermSizeMax>("term_size"),
        field<&S::claude_cmd>("claude_cmd"),
        field<&S::claude_args>("claude_args"),
        field<&S::resume>("resume"),
        field<&S::notify>("notify"),
        field<&S::confirm_quit>("confirm_quit"),
        field<&S::remote_control>("remote_control"),
        field<&S::voice>("voice"),
        ranged<&S::voice_speed, kVoiceSpeedMin, kVoiceSpeedMax>("voice_speed"),
        field<&S::language>("language"),
        field<&S::model>("model"),
        ranged<&S::max_minutes, kCallMinutesMin, kCallMinutesMax>("max_minutes"),
        field<&S::full_duplex>("full_duplex"),
        field<&S::echo_cancel>("echo_cancel"),
        field<&S::auto_resume>("auto_resume"),
        field<&S::default_model>("default_model"),
        field<&S::default_effort>("default_effort"),
        field<&S::finish_sound>("finish_sound"),
        field<&S::keep_awake>("keep_awake"),
        field<&S::ui_font>("ui_font"),
        field<&S::term_font>("term_font"),
        field<&S::taskbar>("taskbar"),
        field<&S::doors_boot>("doors_boot"),
        field<&S::finish_sound_name>("finish_sound_name"),
        field<&S::needs_sound>("needs_sound"),
        field<&S::needs_sound_name>("needs_sound_name"),
        field<&S::finish_note>("finish_note"),
        field<&S::open_with>("open_with"),
        ranged<&S::diff_palette, kDiffPaletteFirst, kDiffPaletteLast>("diff_palette"),
        field<&S::update_check>("update_check"),
        field<&S::skipped_version>("skipped_version"),
        field<&S::last_version>("last_version"),
        field<&S::workers_enabled>("workers_enabled"),
        field<&S::workers_ask>("workers_ask"),
        field<&S::codex_cmd>("codex_cmd"),
        field<&S::codex_model>("codex_model"),
        field<&S::codex_effort>("codex_effort"),
        field<&S::sync_folder>("sync_folder"),
    };
};

}  // namespace app::record
