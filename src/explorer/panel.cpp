// The explorer panel: header, project name, notice, the finder's field and keys, then the tree
// or the finder's results; the drag tag and the row menu on top.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>

#include "bidi/bidi.h"
#include "doors/colors.h"
#include "explorer/explorer.h"
#include "explorer/finder.h"
#include "gui/input.h"
#include "gui/repaint.h"
#include "platform/wording.h"
#include "shortcut_keys/shortcut_keys.h"
#include "theme/paint.h"
#include "theme/theme.h"
#include "utf8_text/utf8_text.h"

namespace explorer {

namespace {

using theme::Align;

// How long a notice stays; notice_strength fades it over its last 0.6 s.
constexpr double kNoticeSeconds = 1.8;

// A header button: its glyph at 13 points in a square of at least 20 px.
bool icon_button(const char* id, std::string_view glyph, const std::string& tip, bool enabled, ImVec2 at,
                 const theme::Theme& t) {
    ImGui::SetCursorScreenPos(at);
    const ImVec2 extent = theme::text_extent(glyph, 13);
    // At least 20 by 20 px: the glyph plus 3 px on each side and 2 px above and below.
    const bool clicked = ImGui::InvisibleButton(id, {std::max(20.0f, extent.x + 6), std::max(20.0f, extent.y + 4)});
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (enabled && ImGui::IsItemHovered()) theme::fill_rect(dl, {a.x, a.y, b.x, b.y}, t.surface, 4);
    theme::text(dl, {(a.x + b.x) / 2, (a.y + b.y) / 2}, Align::Centre, glyph, 13,
                enabled ? t.text_dim : t.text_dim.scaled(0.45f));
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip.c_str());
    // A disabled button still shows its tooltip but never reports a click.
    return clicked && enabled;
}

std::string with_keys(std::string_view text, const gui::Shortcut& keys) {
    return std::string(text) + " (" + gui::shortcut_label(keys) + ")";
}

// The finder's keys, read before the field is drawn, only while it holds the keyboard.
struct SearchKeys {
    int move = 0;
    bool escape = false;
    bool enter = false;
};

SearchKeys read_search_keys(gui::FrameInput& input) {
    SearchKeys keys;
    for (std::size_t i = 0; i < input.events.size(); ++i) {
        const gui::Event& e = input.events[i];
        // Only presses no one has taken yet count.
        if (e.kind != gui::EventKind::Key || e.consumed || !e.pressed) continue;
        const int code = e.key.code;
        // Enter counts with any modifiers and is left for others to see.
        if (code == GLFW_KEY_ENTER || code == GLFW_KEY_KP_ENTER) {
            keys.enter = true;
            continue;
        }
        // Arrows and Escape count only without modifiers, and are consumed so no other handler
        // acts on them.
        if (!e.mods.none()) continue;
        if (code == GLFW_KEY_DOWN) {
            input.consume(i);
            // Any Up in the frame wins: Down then Up gives −1, and Up then Down stays −1.
            if (keys.move == 0) keys.move = +1;
        } else if (code == GLFW_KEY_UP) {
            input.consume(i);
            keys.move = -1;
        } else if (code == GLFW_KEY_ESCAPE) {
            input.consume(i);
            keys.escape = true;
        }
    }
    return keys;
}

void drag_tag(const std::string& path, const gui::FrameInput& input, const theme::Theme& t) {
    // Without a pointer position there is nowhere to draw the tag.
    if (!input.pointer_known) return;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = utf8_text::visible(slash == std::string::npos ? path : path.substr(slash + 1));
    const ImVec2 extent = theme::text_extent(name, 12);
    // The tag sits 12 px right of and 8 px below the pointer, padded 6 px across and 3 px up and
    // down.
    const float x = input.pointer_x + 12, y = input.pointer_y + 8;
    const gui::Rect tag{x, y, x + extent.x + 12, y + extent.y + 6};
    // Above every window, menus included, like the pointer it follows.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    theme::fill_rect(dl, tag, t.hover, 5);
    theme::outline_rect(dl, tag, t.accent, 5, 1);
    theme::text(dl, {x + 6, (tag.y0 + tag.y1) / 2}, Align::Left, name, 12, t.text);
}

}  // namespace

// 1 gives "Closed 1 folder", 3 gives "Closed 3 folders".
std::string closed_notice(std::size_t n) { return "Closed " + std::to_string(n) + " folder" + (n == 1 ? "" : "s"); }

// Full strength until 0.6 s remain, then falling linearly: at age 1.5 s, 0.3 / 0.6 gives 0.5.
float notice_strength(double age_s) {
    if (age_s >= kNoticeSeconds) return 0.0f;
    return static_cast<float>(std::clamp(std::min(kNoticeSeconds - age_s, 0.6) / 0.6, 0.0, 1.0));
}

std::optional<ExplorerAction> Explorer::show(gui::FrameInput& input, const gui::Rect& area,
                                             const std::optional<ShownProject>& project, const theme::Theme& t,
                                             const std::shared_ptr<gui::Repaint>& repaint) {
    std::optional<ExplorerAction> action;
    // An open row menu takes the keys first.
    const SearchKeys keys = search_active && !menu ? read_search_keys(input) : SearchKeys{};
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const app::Instant now = clock->now();
    // Taken first, so listings that came in show this frame and the set of shown folders starts
    // empty before the tree asks for any.
    folders->begin_frame();

    // Header: the title, and the buttons from the right edge.
    ImGui::Dummy({0, 4});
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // The buttons sit 20, 44 and 68 px left of this edge, 24 px apart.
    const float right = top.x + ImGui::GetContentRegionAvail().x;
    theme::text(dl, {top.x, top.y + 10}, Align::Left, "EXPLORER", 10.5f, t.text_faint);
    if (icon_button("##explorer-hide", "✕", with_keys("Hide the explorer", app::keys::explorer()), true,
                    {right - 20, top.y}, t))
        action = ExplorerAction{ExplorerAction::Kind::Hide, {}, {}};
    if (icon_button("##explorer-reload", "↻",
                    "Read the files again now (they also update by themselves every few seconds)", true,
                    {right - 44, top.y}, t)) {
        read_again();
        notice = {"Files read again", now};
    }
    const bool any_open = !open.empty();
    if (icon_button("##explorer-collapse", "⊟", any_open ? "Collapse all folders" : "No folder is open", any_open,
                    {right - 68, top.y}, t)) {
        // The count is taken before the clear, so it names the folders just closed.
        notice = {closed_notice(open.size()), now};
        open.clear();
    }
    // The header row is 20 px tall whatever the buttons measured; the Dummy makes ImGui's layout
    // reach the moved cursor.
    ImGui::SetCursorScreenPos({top.x, top.y + 20});
    ImGui::Dummy({0, 0});

    if (!project) {
        ImGui::Dummy({0, 8});
        const ImVec2 at = ImGui::GetCursorScreenPos();
        theme::text(dl, {at.x, at.y + 8}, Align::Left, "Open a project to see its files.", 12, t.text_faint);
        ImGui::Dummy({0, 16});
    } else {
        ImGui::Dummy({0, 2});
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const std::string name = bidi::display_string(utf8_text::visible(project->name));
        // "Ag" gives a height covering both ascent and descent.
        const float h = theme::text_extent("Ag", 12.5f).y;
        theme::text(dl, {at.x, at.y + h / 2}, Align::Left, name, 12.5f, t.text);
        ImGui::Dummy({0, h});
    }

    if (notice) {
        const double age = std::chrono::duration<double>(now - notice->second).count();
        // An expired notice is dropped here, at the first frame that finds it past kNoticeSeconds.
        if (age >= kNoticeSeconds) {
            notice.reset();
        } else {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float h = theme::text_extent("Ag", 11.5f).y;
            theme::text(dl, {at.x, at.y + h / 2}, Align::Left, "✓ " + notice->first, 11.5f,
                        t.attention.scaled(notice_strength(std::max(age, 0.0))));
            ImGui::Dummy({0, h});
            // While the notice fades, a frame is asked for 50 ms later so the fade moves in an
            // idle window.
            if (repaint) repaint->animate_after(50);
        }
    }
    // Without a project there is no field or tree, but the row menu, the drag and the folder watch
    // still finish their frame.
    if (!project) {
        finish(input, area, t, action);
        folders->end_frame(*clock, repaint);
        return action;
    }

    // The finder's field.
    ImGui::Dummy({0, 4});
    // Any edit of the query puts the selection back on the first result.
    const std::string before = query;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (focus_search) {
        // Focus is asked for once, then the flag is cleared.
        ImGui::SetKeyboardFocusHere();
        focus_search = false;
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, t.bg.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_Text, t.text.to_imgui());
    // The retro field is the teal desktop colour, where the faint grey all but vanishes.
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, (t.retro ? doors::kLight : t.text_faint).to_imgui());
    const std::string hint = "Search files   " + gui::shortcut_label(app::keys::find_file());
    ImGui::InputTextWithHint("##explorer-search", hint.c_str(), &query);
    ImGui::PopStyleColor(3);
    const ImGuiID field = ImGui::GetItemID();
    bool active = ImGui::IsItemActive();
    if (query != before) selected = 0;
    if (keys.escape) {
        // The first Escape empties the query; one on an empty query leaves the field.
        const bool leave = escape_query(query);
        selected = 0;
        if (active) {
            if (leave) {
                ImGui::ClearActiveID();
                active = false;
            } else if (ImGuiInputTextState* state = ImGui::GetInputTextState(field)) {
                // The field keeps its own copy while it is edited.
                state->ClearText();
            }
        }
    }
    search_active = active;
    // The index is only built once the finder is used: its field is active or holds a query.
    if (active || !query.empty()) ensure_index(project->folder, repaint);

    ImGui::Dummy({0, 4});
    // A query of only spaces shows the tree.
    if (utf8_text::trim(query).empty())
        tree(*project, t, action);
    else
        results(*project, keys.move, keys.enter, t, action);
    finish(input, area, t, action);
    // A file deleted since it was listed is said to be gone rather than handed to an editor.
    if (action && action->kind == ExplorerAction::Kind::Open && !on_disk(action->path)) {
        action->kind = ExplorerAction::Kind::Missing;
        forget(action->path);
    }
    folders->end_frame(*clock, repaint);
    return action;
}

void Explorer::finish(gui::FrameInput& input, const gui::Rect& area, const theme::Theme& t,
                      std::optional<ExplorerAction>& action) {
    row_menu(input, t, action);
    if (!drag) return;
    // While the button is held the tag follows the pointer; the drop comes on release.
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        drag_tag(*drag, input, t);
        return;
    }
    std::string path = std::move(*drag);
    drag.reset();
    // A release inside the panel, or with the pointer position unknown, ends the drag with no
    // action.
    if (input.pointer_known && !area.contains(input.pointer_x, input.pointer_y))
        action = ExplorerAction{ExplorerAction::Kind::DropPath, std::move(path), {input.pointer_x, input.pointer_y}};
}

}  // namespace explorer
