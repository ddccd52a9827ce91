// One tab's pane: frame, header, body (terminal or chat view) and message box. The pane flips the
// tab's own display flags at once and asks for everything else through the actions it returns.
#include <imgui.h>

#include <cstdlib>

#include "app/chat_demo.h"
#include "app/pane_parts.h"
#include "app/quillmesh.h"
#include "app/tab_focus.h"
#include "gui/cleared_fill.h"
#include "context/context.h"
#include "doors/colors.h"
#include "doors/primitives.h"
#include "term/terminal.h"
#include "theme/paint.h"

namespace app {

namespace {

// Height of the pane header; the body starts below it.
constexpr float kHeader = 30.0f;
// How far pane_inner shrinks the rect in the retro theme.
constexpr float kRetroFrame = 3.0f;

}  // namespace

gui::Rect pane_inner(const gui::Rect& rect, bool retro) { return retro ? rect.shrunk(kRetroFrame) : rect; }

gui::Rect pane_body(const gui::Rect& inner, float message_box) {
    // One pixel inside the inner rect, below the header and above the message box: inner y from 0
    // to 300 with a 80 message box gives y from 31 to 219.
    gui::Rect body{inner.x0 + 1, inner.y0 + kHeader + 1, inner.x1 - 1, inner.y1 - 1 - message_box};
    // A message box taller than the room left would put y1 above y0; the clamp gives an empty body
    // instead.
    body.y1 = std::max(body.y1, body.y0);
    return body;
}

Actions Quillmesh::pane(std::size_t p, std::size_t k, const gui::Rect& rect, bool multi_pane) {
    gui::FrameInput none;
    // Without current frame input the pane is drawn with an empty FrameInput.
    return pane(input_ ? *input_ : none, p, k, rect, multi_pane);
}

Actions Quillmesh::pane(gui::FrameInput& input, std::size_t p, std::size_t k, const gui::Rect& rect, bool multi_pane) {
    Actions actions;
    Tab& tab = projects[p].tabs[k];
    const theme::Theme& t = theme();
    bool focused = focus_request == tab.id;
    std::optional<voice::CallShared> call_copy;
    // The live call's state is copied under its lock, so the pane reads one snapshot all frame;
    // the demo call is used only when no real call belongs to this tab.
    if (call && call->tab == tab.id) {
        std::lock_guard lock(call->shared->mutex);
        call_copy = call->shared->call;
    } else if (demo_call && demo_call->first == tab.id) {
        call_copy = demo_call->second;
    }
    CallSide call_side = CallSide::Nobody;
    // ThisTab is checked first, so a tab with its own ongoing call never shows another tab's.
    if (call_copy && voice::going(call_copy->state))
        call_side = CallSide::ThisTab;
    else if (call && call->tab != tab.id && voice::going(call->state()))
        call_side = CallSide::OtherTab;
    std::optional<std::vector<subagents::Step>> steps = chat_steps(tab, projects[p]);
    // The demo conversation is used only with no transcript, in screenshot mode, for tab id 1,
    // with the environment variable set.
    bool demo_chat = !steps && screenshot_mode() && tab.id == 1 && std::getenv("QUILLMESH_CHAT_DEMO");
    if (demo_chat) steps = demo_conversation();
    PaneContext c{.tab = tab,
                  .theme = t,
                  .dl = ImGui::GetWindowDrawList(),
                  .rect = rect,
                  .inner = pane_inner(rect, t.retro),
                  .multi_pane = multi_pane,
                  .focused = focused,
                  .active_look = !multi_pane || focused,
                  .status = tab.status(now_ms()),
                  .call = std::move(call_copy),
                  .call_side = call_side,
                  .chat_steps = std::move(steps),
                  .demo_chat = demo_chat,
                  .actions = actions};
    bool chat_view = c.chat_steps.has_value();
    bool compose_shown = tab.terminal && (tab.compose || chat_view);
    // Every pane registers its rect and tab id as a drop target each frame.
    drop_targets.push_back({rect, tab.id});

    pane_frame(c);
    pane_header(c, input);

    // The message box takes its stored height plus 22 in the chat view or 12 otherwise.
    gui::Rect body = pane_body(c.inner, compose_shown ? tab.compose_height + (chat_view ? 22 : 12) : 0);
    // The call strip goes first because it takes its rows off the top of body.
    if (c.call) pane_call_strip(c, body);
    if (chat_view)
        pane_chat(c, body);
    else
        pane_terminal(c, input, body, compose_shown);
    if (compose_shown) pane_message_box(c);
    pane_drop_overlay(c, input, body);
    // The chat view hides the terminal: its keys go to the message box.
    if (focused) keep_tab_focus(tab.id, compose_shown && (compose_focus || chat_view));
    return actions;
}

void Quillmesh::pane_frame(const PaneContext& c) {
    const theme::Theme& t = c.theme;
    if (t.retro) {
        theme::fill_rect(c.dl, c.rect, doors::kFace);
        doors::bevel(c.dl, c.rect, true);
        gui::fill_cleared(c.dl, c.inner, t.term_bg);
        return;
    }
    gui::fill_cleared(c.dl, c.rect, t.term_bg, 8);
    theme::outline_rect(c.dl, c.rect, c.focused && c.multi_pane ? t.accent.scaled(0.7f) : t.border, 8, 1);
}

std::optional<std::vector<subagents::Step>> Quillmesh::chat_steps(const Tab& tab, const Project& project) {
    // The id names the file: one with "/" or ".." would reach outside the sessions folder.
    if (tab.transcript && tab.kind == TabKind::Claude && tab.terminal && tab.session_id &&
        context::session_safe(*tab.session_id) && services_.sessions_dir)
        if (auto dir = services_.sessions_dir(project.path))
            return sub_steps_cached(*dir / (*tab.session_id + ".jsonl"));
    return std::nullopt;
}

}  // namespace app
