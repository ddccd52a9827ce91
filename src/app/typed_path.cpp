/*
 * Lets the user type a file or folder path when picking one another way has failed, checks what
 * was typed and draws the field that asks for it. typed_path_after builds the state with a
 * message. typed_path_field draws it each frame and, on its button or Enter, runs
 * check_typed_path. The refocus field steps from Ask to Take to None over successive frames: focus
 * is requested in one frame and the caret or selection is set in the next.
 */
#include "app/typed_path.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>

#include "app/settings_widgets.h"
#include "cloud_sync/portable_path.h"
#include "utf8_text/utf8_text.h"

namespace app {

namespace {

const char* noun(TypedPath::Wants wants) { return wants == TypedPath::Wants::Folder ? "folder" : "file"; }

}  // namespace

TypedPath typed_path_after(const std::string& failure, TypedPath::Wants wants, std::string text) {
    return {wants, std::move(text), failure + " Type the " + noun(wants) + "'s path instead."};
}

// Text is trimmed and passed through from_portable. It must then start with '/' and name an
// existing folder or regular file to pass. On failure the message explains why and nothing is
// returned.
std::optional<std::string> check_typed_path(TypedPath& typed) {
    const std::string path = cloud_sync::from_portable(std::string(utf8_text::trim(typed.text)));
    std::error_code ec;
    const bool folder = typed.wants == TypedPath::Wants::Folder;
    if (path.empty() || path.front() != '/') {
        typed.message = std::string("Type the ") + noun(typed.wants) +
                        "'s full path, starting with / (or ~ for your home folder).";
        return std::nullopt;
    }
    // The error_code overloads do not throw, so a path that cannot be examined is reported as
    // missing.
    if (folder ? !std::filesystem::is_directory(path, ec) : !std::filesystem::is_regular_file(path, ec)) {
        typed.message = std::string("There is no ") + noun(typed.wants) + " at " + path + ".";
        return std::nullopt;
    }
    return path;
}

TypedAnswer typed_path_field(TypedPath& typed, const theme::Theme& t, std::string_view row, const char* hint) {
    text_line(typed.message, 12, t.text_dim, true);
    const std::string label = std::string("Use this ") + noun(typed.wants);
    set_placing_row(row);
    // The field leaves 260 px beside it and is never narrower than 120 px.
    ImGui::SetNextItemWidth(std::max(120.0f, ImGui::GetContentRegionAvail().x - 260));
    const std::string id = "##" + std::string(row);
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue;
    if (typed.refocus == TypedPath::Refocus::Ask) {
        ImGui::SetKeyboardFocusHere();
        typed.refocus = TypedPath::Refocus::Take;
    } else if (typed.refocus == TypedPath::Refocus::Take) {
        // A field just shown goes on from the end of its text (a folder to name a file in), not
        // from where ImGui left the caret in an earlier one.
        flags |= typed.select ? ImGuiInputTextFlags_AutoSelectAll : ImGuiInputTextFlags_CallbackAlways;
        typed.refocus = TypedPath::Refocus::None;
        typed.select = false;
    }
    // The callback runs only when CallbackAlways is set. It collapses the caret and selection to
    // the end of the text.
    const auto caret_at_end = [](ImGuiInputTextCallbackData* data) {
        data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        return 0;
    };
    const bool entered = ImGui::InputTextWithHint(id.c_str(), hint, &typed.text, flags, caret_at_end);
    place_last_item("field");
    ImGui::SameLine();
    set_placing_row(row);
    const bool use = ImGui::Button(label.c_str());
    place_last_item("button");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    place_last_item("cancel");
    // Cancel wins even if Enter or the use button was also pressed this frame, and nothing is
    // checked.
    if (cancel) return {std::nullopt, true};
    TypedAnswer answer;
    if (use || entered) {
        answer.path = check_typed_path(typed);
        // After a failed check, the field takes focus again with its text selected, so the next
        // typing replaces it.
        if (!answer.path) {
            typed.refocus = TypedPath::Refocus::Ask;
            typed.select = true;
        }
    }
    // This is true while a refocus step is still pending, since that step needs another frame to
    // finish.
    answer.wants_frame = typed.refocus != TypedPath::Refocus::None;
    return answer;
}

}  // namespace app
