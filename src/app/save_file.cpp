/*
 * Binds the records of state.json to their JSON keys and builds the reader and writer for the
 * whole saved state from those bindings. Each Fields list gives, in order, the key of each member
 * and whether a read fails without it. The EnumForms entries tie TabKind and RowSize to their name
 * arrays. read_state runs the strict reader and only then sanitises each project's board.
 */
#include "app/save_file.h"

#include "app/board/board_fields.h"
#include "app/record_codec.h"
#include "app/settings_fields.h"

namespace app::record {

template <>
struct EnumForms<TabKind> : NamesArray<TabKind, kTabKindNames> {};

template <>
struct EnumForms<RowSize> : NamesArray<RowSize, kRowSizeNames> {};

template <>
struct Fields<TabSave> {
    using T = TabSave;
    // Keys are written in this order. Only id, title and kind fail a read when absent. limit_shown
    // is bound through capped_text with kLimitShownCap rather than as a plain field.
    static constexpr std::array list = {
        field<&T::id>("id", kRequired),
        field<&T::title>("title", kRequired),
        field<&T::kind>("kind", kRequired),
        field<&T::custom_title>("custom_title"),
        field<&T::session_id>("session_id"),
        field<&T::rtl>("rtl"),
        field<&T::compose>("compose"),
        field<&T::fork_of>("fork_of"),
        field<&T::parent>("parent"),
        field<&T::first_prompt>("first_prompt"),
        field<&T::role>("role"),
        field<&T::transcript>("transcript"),
        field<&T::limit_waiting>("limit_waiting"),
        field<&T::limit_reset_ms>("limit_reset_ms"),
        field<&T::continued_reset_ms>("continued_reset_ms"),
        capped_text<&T::limit_shown, kLimitShownCap>("limit_shown"),
    };
};

template <>
struct Fields<ProjectSave> {
    using P = ProjectSave;
    static constexpr std::array list = {
        field<&P::name>("name", kRequired),
        field<&P::path>("path", kRequired),
        field<&P::tabs>("tabs", kRequired),
        field<&P::active_tab>("active_tab"),
        field<&P::grid>("grid"),
        field<&P::pinned>("pinned"),
        field<&P::color>("color"),
        field<&P::closed>("closed"),
        field<&P::muted>("muted"),
        field<&P::canvas>("canvas"),
        field<&P::board>("board"),
    };
};

template <>
struct Fields<SaveFile> {
    using F = SaveFile;
    // No top-level key is marked kRequired, so a missing key leaves that member at its SaveFile
    // default instead of failing the read.
    static constexpr std::array list = {
        field<&F::projects>("projects"),           field<&F::active>("active"),
        field<&F::settings>("settings"),           field<&F::next_id>("next_id"),
        field<&F::hide_sidebar>("hide_sidebar"),   field<&F::rows>("rows"),
        field<&F::show_explorer>("show_explorer"), field<&F::icons>("icons"),
        field<&F::icloud_sync>("icloud_sync"),     field<&F::mac_id>("mac_id"),
        field<&F::settings_ms>("settings_ms"),     field<&F::icloud_hidden>("icloud_hidden"),
    };
};

}  // namespace app::record

QUILLMESH_RECORD_IO(app::SaveFile);

namespace app {

// Uses the same cap as the limit_shown binding, so the text a tab keeps fits the rule the state
// file reads with.
std::string limit_text(std::string_view shown) { return std::string(record::cut_text(shown, kLimitShownCap)); }

std::optional<SaveFile> read_state(std::string_view text, std::string* error) {
    auto file = record::read_text<SaveFile>(text, error);
    // Boards are sanitised only after the whole read succeeded. A failed read returns nullopt,
    // with error as the reader set it.
    if (file)
        for (auto& project : file->projects) board::sanitise(project.board);
    return file;
}

std::string write_state(const SaveFile& file) { return record::write_pretty(file); }

}  // namespace app
