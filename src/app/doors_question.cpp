// The retro skin's "Your move" box: an agent asks something; OK goes to its tab, Later waits.
#include "app/doors_question.h"

#include <imgui.h>

#include <GLFW/glfw3.h>

#include <cfloat>
#include <string>

#include "app/quillmesh.h"
#include "app/taskbar_widgets.h"
#include "doors/button.h"
#include "doors/colors.h"
#include "doors/door_logo.h"
#include "doors/primitives.h"
#include "gui/fonts.h"
#include "gui/modal.h"
#include "theme/paint.h"

namespace app {

namespace {
// How far the dialog's dark shadow is offset to the right and down.
constexpr float kShadow = 3.0f;
constexpr gui::Color kQuestionBlue = gui::Color::hex(0x1850c8);
}  // namespace

// Worked example: with content from (0,0) to (800,600), the dialog is (200,225)-(600,375), the
// close box (578,230)-(594,244), OK (310,337)-(394,363) and Later (406,337)-(490,363).
DoorsQuestionLayout doors_question_layout(const gui::Rect& content) {
    const float cx = (content.x0 + content.x1) * 0.5f, cy = (content.y0 + content.y1) * 0.5f;
    DoorsQuestionLayout l;
    l.dialog = {cx - 200, cy - 75, cx + 200, cy + 75};
    const gui::Rect& r = l.dialog;
    l.close = {r.x1 - 22, r.y0 + 5, r.x1 - 6, r.y0 + 19};
    l.ok = {cx - 90, r.y1 - 38, cx - 6, r.y1 - 12};
    l.later = {cx + 6, r.y1 - 38, cx + 90, r.y1 - 12};
    return l;
}

// Draws only with the retro theme and while a your_move_note is pending; the note holds the asking
// tab's name first and its id second.
void Quillmesh::doors_question(gui::FrameInput& input, Actions& actions) {
    if (!theme().retro || !your_move_note) return;
    const DoorsQuestionLayout l = doors_question_layout(content_);
    const gui::Rect& r = l.dialog;

    // The floating window is widened by kShadow so that the shadow, drawn outside the dialog, is
    // not clipped.
    begin_floating("doors-ask", {r.x0, r.y0, r.x1 + kShadow, r.y1 + kShadow});  // the shadow as well
    ImDrawList* dl = ImGui::GetWindowDrawList();

    theme::fill_rect(dl, {r.x0 + kShadow, r.y0 + kShadow, r.x1 + kShadow, r.y1 + kShadow},
                     gui::Color::premultiplied(0, 0, 0, 70));
    theme::fill_rect(dl, r, doors::kFace);
    doors::bevel(dl, r, true);
    doors::gradient(dl, {r.x0 + 3, r.y0 + 3, r.x1 - 3, r.y0 + 23}, doors::kNavy, doors::kBlue);
    doors::door_logo(dl, {r.x0 + 6, r.y0 + 5, r.x0 + 22, r.y0 + 21});
    theme::text(dl, ImVec2(r.x0 + 26, r.y0 + 13), theme::Align::Left, "Your move", 13, doors::kWhite);
    // The title bar's close box has the same effect as Later.
    bool later = doors::button("doors-ask-x", l.close, "×");

    // A faint circle 1.5 pixels to the right of and below the icon gives it a shadow.
    dl->AddCircleFilled(ImVec2(r.x0 + 39.5f, r.y0 + 59.5f), 16, gui::Color::premultiplied(0, 0, 0, 60).to_imgui());
    const ImVec2 icon(r.x0 + 38, r.y0 + 58);
    dl->AddCircleFilled(icon, 16, kQuestionBlue.to_imgui());
    dl->AddCircle(icon, 16, doors::kNavy.to_imgui(), 0, 1);
    theme::text(dl, icon, theme::Align::Centre, "?", 24, doors::kWhite);

    const std::string asking = your_move_note->first + " is asking you something.";
    if (ImFont* font = gui::Fonts::of_current().get(gui::Family::Proportional, 14)) {
        // The last argument is ImGui's wrap width, so a long tab name wraps within 310 pixels
        // instead of running past the dialog.
        dl->AddText(font, 14, ImVec2(r.x0 + 70, r.y0 + 40), doors::kBlack.to_imgui(), asking.data(),
                    asking.data() + asking.size(), 310);
    }
    theme::text(dl, ImVec2(r.x0 + 70, r.y0 + 84), theme::Align::Left, "Go to it now?", 14, doors::kBlack);

    bool ok = doors::button("doors-ask-ok", l.ok, "OK", true);
    later |= doors::button("doors-ask-later", l.later, "Later");
    end_floating();

    // Both keys in one frame mean OK. While a window that reads keys of its own is open (a modal,
    // the palette, the start menu), its Enter or Escape is not an answer here.
    if (!gui::any_modal_open() && !palette.open && !start_menu_open) {
        const bool enter = input.key_pressed(GLFW_KEY_ENTER, {});
        const bool keypad_enter = input.key_pressed(GLFW_KEY_KP_ENTER, {});
        ok |= enter || keypad_enter;
        later |= input.key_pressed(GLFW_KEY_ESCAPE, {});
    }
    // Either answer clears the note, so the dialog is gone from the next frame; the id is read
    // first because reset destroys it.
    if (!ok && !later) return;
    const std::uint64_t id = your_move_note->second;
    your_move_note.reset();
    if (!ok) return;
    // The terminal gets focus only when bring_forward reports success.
    if (bring_forward(id)) actions.push_back(Action::FocusTerminal{id});
}

}  // namespace app
