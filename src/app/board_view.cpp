// The board: the active project's tabs as cards on a zoomable, pannable surface, with the lines
// from leads to their workers, a mini map and a control bar. Everything it changes lives in the
// project's BoardSave.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/board/board_reach.h"
#include "app/board/control_bar.h"
#include "app/board/extra_card_draw.h"
#include "app/board/extra_cards.h"
#include "app/board/preview_card.h"
#include "app/board/team_lines.h"
#include "app/board/view_math.h"
#include "app/board/view_room.h"
#include "app/quillmesh.h"
#include "gui/focus.h"
#include "gui/repaint.h"
#include "gui/shortcut.h"
#include "theme/paint.h"

namespace app {

namespace {

using board::BoardSave;

constexpr float kScrollPoints = 40;  // one wheel step of panning
constexpr float kWheelZoom = 1.1f;   // zoom factor per wheel step with Super or Ctrl

// What takes the pointer this frame: cards overlap each other and the background, and ImGui 1.86
// gives the hover to whichever item came first, so the board decides and disables the rest.
enum class Owner : int { Background, Card, Map, Bar, Sub, Conv };
struct Grab {
    Owner owner = Owner::Background;
    std::uint64_t card = 0;  // a tab id, or the hash of a sub-agent's or conversation's key
};

std::uint64_t key_hash(const std::string& key) { return ImHashStr(key.c_str()); }

// The pointer's owner is chosen when a button goes down and kept while it is held, so a drag
// that leaves its card keeps going.
Grab pointer_owner(const Grab& under) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    ImGuiID kind_key = ImGui::GetID("board-owner"), card_key = ImGui::GetID("board-owner-card");
    bool held = false, pressed = false;
    for (int b = 0; b < 3; ++b) {
        held = held || ImGui::IsMouseDown(b);
        pressed = pressed || ImGui::IsMouseClicked(b);
    }
    if (held && !pressed) {
        Grab kept{Owner(storage->GetInt(kind_key, 0)),
                  std::uint64_t(std::uint32_t(storage->GetInt(card_key, 0))) |
                      (std::uint64_t(std::uint32_t(storage->GetInt(card_key + 1, 0))) << 32)};
        return kept;
    }
    storage->SetInt(kind_key, int(under.owner));
    storage->SetInt(card_key, int(std::uint32_t(under.card)));
    storage->SetInt(card_key + 1, int(std::uint32_t(under.card >> 32)));
    return under;
}

// A part that does not own the pointer sees none while it is drawn: ImGui 1.86 lets a disabled
// item keep the hover from the items after it, so the pointer itself is moved out of reach.
struct Inert {
    bool on;
    ImVec2 pos;
    ImVec2 clicked[3];
    explicit Inert(bool on) : on(on) {
        if (!on) return;
        ImGuiIO& io = ImGui::GetIO();
        pos = io.MousePos;
        io.MousePos = {-FLT_MAX, -FLT_MAX};
        for (int b = 0; b < 3; ++b) {
            clicked[b] = io.MouseClickedPos[b];
            io.MouseClickedPos[b] = {-FLT_MAX, -FLT_MAX};
        }
    }
    ~Inert() {
        if (!on) return;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        for (int b = 0; b < 3; ++b) io.MouseClickedPos[b] = clicked[b];
    }
};

// The frame's input without its pointer events, for a pane that does not own the pointer; what
// the pane consumes is handed back.
struct PointerlessInput {
    gui::FrameInput& real;
    gui::FrameInput copy;
    std::vector<std::size_t> from;
    explicit PointerlessInput(gui::FrameInput& in) : real(in) {
        copy.window_focused = in.window_focused;
        for (std::size_t i = 0; i < in.events.size(); ++i) {
            gui::EventKind k = in.events[i].kind;
            if (k == gui::EventKind::PointerMoved || k == gui::EventKind::PointerButton ||
                k == gui::EventKind::Scroll || k == gui::EventKind::Drop)
                continue;
            copy.events.push_back(in.events[i]);
            from.push_back(i);
        }
    }
    ~PointerlessInput() {
        for (std::size_t j = 0; j < from.size(); ++j)
            if (copy.events[j].consumed && !real.events[from[j]].consumed) real.consume(from[j]);
    }
};

// One card, or the mini map, or the control bar, in a child window of its own. Child windows are
// drawn and hit in the order they are begun, after everything of the board itself: a card's own
// child windows (a chat view, a step list) stay inside its layer, below the cards begun after it,
// the mini map and the bar, which are begun last. The layer is a little larger than the card so
// that its outline is not clipped.
class Layer {
public:
    Layer(const std::string& id, const gui::Rect& r) {
        constexpr float kOutline = 2;
        ImGui::SetCursorScreenPos({r.x0 - kOutline, r.y0 - kOutline});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::BeginChild(id.c_str(),
                          {std::max(r.width(), 1.0f) + 2 * kOutline, std::max(r.height(), 1.0f) + 2 * kOutline}, false,
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoNav);
        ImGui::PopStyleVar();
    }
    ~Layer() { ImGui::EndChild(); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    ImDrawList* dl() const { return ImGui::GetWindowDrawList(); }
};

// The ⌘ key's name in labels.
std::string super_word() { return gui::shortcut_caps(gui::Shortcut::key('k')).front(); }

bool inside(const gui::Rect& r, ImVec2 p) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }

// One button of the control bar; true on a primary click.
bool bar_button(ImDrawList* dl, const theme::Theme& t, const gui::Rect& r, const std::string& id_label,
                const std::string& label, const char* tip, bool fill_on_hover = true) {
    ImGui::SetCursorScreenPos({r.x0, r.y0});
    bool clicked = ImGui::InvisibleButton(id_label.c_str(), {r.width(), r.height()});
    if (ImGui::IsItemHovered()) {
        if (fill_on_hover) theme::fill_rect(dl, r, t.hover, 6);
        ImGui::SetTooltip("%s", tip);
    }
    theme::text(dl, theme::centre_of(r), theme::Align::Centre, label, 13, t.text);
    return clicked;
}

// Where the control bar goes in this frame.
board::BarLayout bar_place(const gui::Rect& area, const std::optional<board::MiniMap>& map, const std::string& count) {
    return board::bar_layout(area, map ? std::optional(map->rect) : std::nullopt, theme::text_extent(count, 13).x);
}

// The drag strip and the resize handle of a sub-agent or conversation card.
void move_and_size(board::SubCardSave& c, const gui::Rect& r, float zoom, const std::string& drag_id,
                   const std::string& size_id, const gui::Rect& handle, float min_w, float min_h) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetCursorScreenPos({r.x0, r.y0});
    ImGui::InvisibleButton(drag_id.c_str(), {std::max(r.width() - 40, 1.0f), 31});
    if (ImGui::IsItemActive() && !ImGui::IsItemActivated()) {
        c.x += io.MouseDelta.x / zoom;
        c.y += io.MouseDelta.y / zoom;
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    } else if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    ImGui::SetCursorScreenPos({handle.x0, handle.y0});
    ImGui::InvisibleButton(size_id.c_str(), {handle.width(), handle.height()});
    if (ImGui::IsItemActive() || ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
    if (ImGui::IsItemActive() && !ImGui::IsItemActivated()) {
        c.w = std::clamp(c.w + io.MouseDelta.x / zoom, min_w, board::kCardMaxSide);
        c.h = std::clamp(c.h + io.MouseDelta.y / zoom, min_h, board::kCardMaxSide);
    }
}

}  // namespace

float Quillmesh::card_chrome(const Tab& tab) {
    return board::card_chrome(tab.compose && tab.terminal, tab.compose_height);
}

Actions Quillmesh::board(const gui::Rect& area) {
    Actions result;
    if (active >= projects.size()) return result;
    Project& p = projects[active];
    BoardSave& b = p.board;
    const theme::Theme& t = theme();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    gui::FrameInput none;
    gui::FrameInput& input = input_ ? *input_ : none;
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 mouse = io.MousePos;
    bool pointer_in_area = ImGui::IsMousePosValid() && inside(area, mouse);
    float time = float(ImGui::GetTime());

    // 1. Bookkeeping.
    std::vector<board::CardTab> card_tabs;
    for (const Tab& tab : p.tabs) card_tabs.push_back({tab.id, tab.parent});
    board::keep_agent_cards(b, card_tabs);

    // 5. Sub-agents shown, their places kept; and the other conversations when they show.
    std::vector<board::TabSubs> tab_subs;
    for (const Tab& tab : p.tabs) tab_subs.push_back({tab.id, &tab.subagents, tab.subagents_known()});
    const std::vector<board::ShownSub> subs = board::keep_sub_cards(b, tab_subs);
    std::vector<conversations::Conv> convs;
    if (b.show_convs) {
        std::vector<std::string> open_ids;
        for (const Tab& tab : p.tabs)
            if (tab.session_id) open_ids.push_back(*tab.session_id);
        board::ConvEntry cached = cached_convs(conv_cache, repaint_, p.path, open_ids, *services_.clock);
        convs = board::keep_conv_cards(b, cached.convs, open_ids, cached.loaded.has_value());
    }
    // Screen rectangles of the shown sub-agent and conversation cards that have a place.
    auto sub_rect = [&](const std::string& key) -> std::optional<gui::Rect> {
        if (const board::SubCardSave* c = board::find_key(b.subs, key)) return board::scaled_rect(area, b, *c);
        return std::nullopt;
    };
    auto conv_rect = [&](const conversations::Conv& cv) -> std::optional<gui::Rect> {
        if (std::find(b.hidden_convs.begin(), b.hidden_convs.end(), cv.id) != b.hidden_convs.end()) return std::nullopt;
        if (const board::SubCardSave* c = board::find_key(b.conv_cards, cv.id)) return board::scaled_rect(area, b, *c);
        return std::nullopt;
    };

    // Screen rectangles of every card, and who owns the pointer.
    auto card_index = [&](std::uint64_t id) -> const board::CardSave* {
        for (const board::CardSave& c : b.cards)
            if (c.id == id) return &c;
        return nullptr;
    };
    auto rect_of = [&](const Tab& tab) -> std::optional<gui::Rect> {
        const board::CardSave* c = card_index(tab.id);
        if (!c) return std::nullopt;
        return board::card_rect(area, b, *c, card_chrome(tab));
    };
    auto tab_of = [&](std::uint64_t id) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < p.tabs.size(); ++k)
            if (p.tabs[k].id == id) return k;
        return std::nullopt;
    };
    const board::ChromeOf chrome_of = [&](std::uint64_t id) {
        auto k = tab_of(id);
        return k ? card_chrome(p.tabs[*k]) : board::kCardHeader;
    };
    auto map = board::mini_map(area, b);
    const gui::Rect bar = bar_place(area, map, board::count_text(p.tabs.size(), b)).rect;
    // Neither the bar nor the map moves with the view: where they leave room holds all frame.
    const gui::Rect room = board::free_room(area, map ? std::optional(map->rect) : std::nullopt, bar);

    // A card chosen elsewhere (a key, the palette, a notification) comes into view; one under the
    // pointer was chosen on the board and stays where it was clicked.
    board_area_ = area;
    if (const std::optional<std::uint64_t> show = std::exchange(card_to_show_, std::nullopt)) {
        auto k = tab_of(*show);
        const board::CardSave* c = card_index(*show);
        auto r = k ? rect_of(p.tabs[*k]) : std::nullopt;
        if (c && r && !(pointer_in_area && inside(*r, mouse))) board::bring_into_view(b, area, room, *c, chrome_of(*show));
    }
    Grab under;
    if (pointer_in_area) {
        if (inside(bar, mouse)) {
            under.owner = Owner::Bar;
        } else if (map && inside(map->rect, mouse)) {
            under.owner = Owner::Map;
        } else {
            for (std::uint64_t id : b.order) {
                auto k = tab_of(id);
                if (!k) continue;
                auto r = rect_of(p.tabs[*k]);
                if (r && inside(*r, mouse)) under = {Owner::Card, id};
            }
            for (const board::ShownSub& sa : subs)
                if (auto r = sub_rect(sa.agent.id); r && inside(*r, mouse)) under = {Owner::Sub, key_hash(sa.agent.id)};
            for (const conversations::Conv& cv : convs)
                if (auto r = conv_rect(cv); r && inside(*r, mouse)) under = {Owner::Conv, key_hash(cv.id)};
        }
    } else if (!ImGui::IsMousePosValid() || !inside(area, mouse)) {
        under.owner = Owner::Bar;  // nothing on the board
        under.card = 0;
    }
    Grab grab = pointer_owner(under);
    bool over_card = under.owner == Owner::Card || under.owner == Owner::Sub || under.owner == Owner::Conv;

    // 2.-4. Background, dots, panning and the click that drops the focus.
    dl->PushClipRect({area.x0, area.y0}, {area.x1, area.y1}, true);
    theme::fill_rect(dl, area, t.bg);
    if (auto grid = board::dot_grid(area, b)) {
        ImU32 dot = t.border_strong.scaled(0.5f).to_imgui();
        for (float y = grid->y0; y < area.y1; y += grid->step)
            // At 1.8 points across a square reads as a dot, at a third of a circle's vertices.
            for (float x = grid->x0; x < area.x1; x += grid->step)
                dl->AddRectFilled({x - 0.9f, y - 0.9f}, {x + 0.9f, y + 0.9f}, dot);
    }
    {
        Inert inert(grab.owner != Owner::Background);
        ImGui::SetCursorScreenPos({area.x0, area.y0});
        bool clicked = ImGui::InvisibleButton(gui::widget_id("board-bg", active).c_str(),
                                              {std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)});
        // The press frame's delta is the jump to where the press happened, not a drag.
        if (ImGui::IsItemActive() && !ImGui::IsItemActivated()) {
            b.pan[0] += io.MouseDelta.x;
            b.pan[1] += io.MouseDelta.y;
        }
        // A drag pans; only a click drops the focus.
        if (clicked && !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left)) focus_request.reset();
    }

    // 7. Connectors from agent cards to their sub-agent cards.
    for (const board::ShownSub& sa : subs) {
        auto sr = sub_rect(sa.agent.id);
        auto pk = tab_of(sa.parent);
        if (!sr || !pk) continue;
        auto pr = rect_of(p.tabs[*pk]);
        if (!pr) continue;
        ImVec2 a{(pr->x0 + pr->x1) / 2, pr->y1}, z{(sr->x0 + sr->x1) / 2, sr->y0};
        float k = std::max(std::fabs(sr->y0 - pr->y1) / 2, 30.0f);
        ImU32 col = (sa.agent.running ? t.working.scaled(0.8f) : t.accent.scaled(0.35f)).to_imgui();
        dl->AddBezierCubic(a, {a.x, a.y + k}, {z.x, z.y - k}, z, col, 1.5f);
        dl->AddCircleFilled(a, 3.5f, col);
        dl->AddCircleFilled(z, 3.5f, col);
    }

    // 8. Team lines, visible or not.
    std::vector<std::uint64_t> leads;
    for (const Tab& tab : p.tabs)
        if (tab.parent && std::find(leads.begin(), leads.end(), *tab.parent) == leads.end())
            leads.push_back(*tab.parent);
    bool animate = false;
    for (std::uint64_t lead : leads) {
        auto lk = tab_of(lead);
        if (!lk) continue;
        auto lr = rect_of(p.tabs[*lk]);
        if (!lr) continue;
        std::vector<board::TeamMember> members;
        for (const Tab& tab : p.tabs)
            if (tab.parent == lead)
                if (auto r = rect_of(tab)) members.push_back({*r, tab.status(now_ms()) == TabStatus::Working});
        animate = board::draw_team(dl, *lr, members, t, time, b.zoom) || animate;
    }
    if (animate && repaint_) repaint_->animate_after(66);
    dl->PopClipRect();

    // 9. Agent cards, bottom to top.
    std::optional<std::uint64_t> raise;
    const std::vector<std::uint64_t> order = b.order;
    for (std::uint64_t id : order) {
        auto k = tab_of(id);
        if (!k) continue;
        auto rr = rect_of(p.tabs[*k]);
        if (!rr) continue;
        gui::Rect r = *rr;
        if (!board::touches(r, area)) continue;
        ensure_started(active, *k);
        bool owns = grab.owner == Owner::Card && grab.card == id;
        Layer layer(gui::widget_id("card-layer", id), r);
        Inert inert(!owns);
        float W = r.width();
        board::CardSave* card = nullptr;
        for (board::CardSave& c : b.cards)
            if (c.id == id) card = &c;
        // The strip and the grip come before the pane so that they, not the pane's header or
        // terminal under them, take the pointer.
        ImGui::SetCursorScreenPos({r.x0, r.y0});
        float strip_w = std::max(W - std::min(W / 2, 200.0f), 1.0f);
        ImGui::InvisibleButton(gui::widget_id("card-drag", id).c_str(), {strip_w, 31});
        if (ImGui::IsItemActivated()) raise = id;
        if (ImGui::IsItemActive() && !ImGui::IsItemActivated()) {
            card->x += io.MouseDelta.x / b.zoom;
            card->y += io.MouseDelta.y / b.zoom;
            ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
        } else if (ImGui::IsItemHovered()) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        ImGui::SetCursorScreenPos({r.x1 - 16, r.y1 - 16});
        ImGui::InvisibleButton(gui::widget_id("card-size", id).c_str(), {16, 16});
        if (ImGui::IsItemActive() || ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
        if (ImGui::IsItemActive() && !ImGui::IsItemActivated()) {
            card->w = std::clamp(card->w + io.MouseDelta.x / b.zoom, board::kCardMinW, board::kCardMaxSide);
            card->h = std::clamp(card->h + io.MouseDelta.y / b.zoom, board::kCardMinH, board::kCardMaxSide);
        }
        if (owns && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && inside(r, mouse)) raise = id;

        if (b.zoom >= board::kLiveZoom) {
            pane_scale = b.zoom;
            Actions from_pane;
            if (owns) {
                from_pane = pane(input, active, *k, r, true);
            } else {
                PointerlessInput quiet(input);
                from_pane = pane(quiet.copy, active, *k, r, true);
            }
            pane_scale = 1.0f;
            for (Action& a : from_pane) result.push_back(std::move(a));
        } else {
            const Tab& tab = projects[active].tabs[*k];
            if (board::preview_card(r, tab, tab.status(now_ms()), t, focus_request == id)) {
                result.push_back(Action::FocusTerminal{id});
                raise = id;
            }
        }
        ImDrawList* card_dl = layer.dl();
        card_dl->PushClipRect({r.x0, r.y0}, {r.x1, r.y1}, true);
        for (float g : {4.0f, 8.0f, 12.0f})
            theme::segment(card_dl, {r.x1 - g, r.y1 - 3}, {r.x1 - 3, r.y1 - g}, t.text_faint, 1);
        card_dl->PopClipRect();
        // A pane's actions run after the frame, so the tab list is still the same here.
    }
    if (raise) {
        std::erase(b.order, *raise);
        b.order.push_back(*raise);
    }

    // 10. Sub-agent cards in the shown order; a closed one is hidden from the next frame.
    std::optional<std::string> hide;
    for (const board::ShownSub& sa : subs) {
        auto rr = sub_rect(sa.agent.id);
        if (!rr || !board::touches(*rr, area)) continue;
        gui::Rect r = *rr;
        Layer layer("sub-layer##" + sa.agent.id, r);
        Inert inert(!(grab.owner == Owner::Sub && grab.card == key_hash(sa.agent.id)));
        std::vector<subagents::Step> steps;
        if (b.zoom >= board::kLiveZoom) steps = sub_steps_cached(sa.agent.transcript);
        if (board::sub_card(r, sa.agent, steps, t, b.zoom, now_ms(), time)) hide = sa.agent.id;
        if (sa.agent.running && repaint_) repaint_->animate_after(120);
        if (board::SubCardSave* c = board::find_key(b.subs, sa.agent.id))
            move_and_size(*c, r, b.zoom, "sub-drag##" + sa.agent.id, "sub-size##" + sa.agent.id,
                          {r.x1 - 16, r.y1 - 16, r.x1, r.y1}, board::kSubMinW, board::kSubMinH);
    }
    if (hide) b.hidden.push_back(*hide);

    // 11. Conversation cards, their team lines first.
    std::optional<conversations::Conv> to_continue;
    if (b.show_convs) {
        std::vector<std::string> conv_leads;
        for (const conversations::Conv& cv : convs)
            if (cv.lead && std::find(conv_leads.begin(), conv_leads.end(), *cv.lead) == conv_leads.end())
                conv_leads.push_back(*cv.lead);
        std::sort(conv_leads.begin(), conv_leads.end());
        dl->PushClipRect({area.x0, area.y0}, {area.x1, area.y1}, true);
        bool moving = false;
        for (const std::string& lead : conv_leads) {
            auto lr = std::find_if(convs.begin(), convs.end(), [&](const auto& cv) { return cv.id == lead; });
            if (lr == convs.end()) continue;
            auto lrect = conv_rect(*lr);
            if (!lrect) continue;
            std::vector<board::TeamMember> members;
            for (const conversations::Conv& cv : convs)
                if (cv.lead == lead)
                    if (auto r = conv_rect(cv)) members.push_back({*r, board::conv_active(cv, now_ms())});
            moving = board::draw_team(dl, *lrect, members, t, time, b.zoom) || moving;
        }
        dl->PopClipRect();
        if (moving && repaint_) repaint_->animate_after(66);
        std::optional<std::string> hide_conv;
        for (const conversations::Conv& cv : convs) {
            auto rr = conv_rect(cv);
            if (!rr || !board::touches(*rr, area)) continue;
            gui::Rect r = *rr;
            Layer layer("conv-layer##" + cv.id, r);
            Inert inert(!(grab.owner == Owner::Conv && grab.card == key_hash(cv.id)));
            std::vector<subagents::Step> steps;
            if (b.zoom >= board::kLiveZoom) steps = sub_steps_cached(cv.path);
            board::ConvClick click = board::conv_card(r, cv, steps, t, b.zoom, now_ms());
            if (click == board::ConvClick::Continue) to_continue = cv;
            if (click == board::ConvClick::Close) hide_conv = cv.id;
            if (board::SubCardSave* c = board::find_key(b.conv_cards, cv.id))
                move_and_size(*c, r, b.zoom, "conv-drag##" + cv.id, "conv-size##" + cv.id,
                              {r.x1 - 16, r.y1 - 36, r.x1, r.y1 - 20}, board::kConvMinW, board::kConvMinH);
        }
        if (hide_conv) b.hidden_convs.push_back(*hide_conv);
    }
    if (to_continue) continue_conversation(*to_continue);

    // 12. Zoom and scroll; over a card plain scrolling belongs to the card.
    if (pointer_in_area && grab.owner != Owner::Bar && grab.owner != Owner::Map) {
        for (std::size_t i = 0; i < input.events.size(); ++i) {
            const gui::Event& e = input.events[i];
            if (e.consumed || e.kind != gui::EventKind::Scroll) continue;
            if (e.mods.super || e.mods.ctrl) {
                float d = std::pow(kWheelZoom, e.dy);
                if (std::fabs(d - 1) > 0.0001f) board::zoom_at(b, area, mouse.x, mouse.y, d);
                input.consume(i);
            } else if (!over_card) {
                b.pan[0] += e.dx * kScrollPoints;
                b.pan[1] += e.dy * kScrollPoints;
                input.consume(i);
            }
        }
    }

    // 13. Mini map.
    map = board::mini_map(area, b);
    if (map) {
        gui::Rect m = map->rect;
        Layer layer(gui::widget_id("board-map-layer", active), m);
        ImDrawList* dl = layer.dl();
        theme::fill_rect(dl, m, t.surface.scaled(0.96f), 10);
        theme::outline_rect(dl, m, t.border, 10, 1);
        dl->PushClipRect({m.x0, m.y0}, {m.x1, m.y1}, true);
        for (const board::CardSave& c : b.cards) {
            gui::Rect cr = map->to_map({c.x, c.y, c.x + c.w, c.y + c.h});
            theme::fill_rect(dl, cr, focus_request == c.id ? t.accent.scaled(0.7f) : t.hover, 2);
            theme::outline_rect(dl, cr, t.border_strong, 2, 1);
        }
        for (const board::SubCardSave& c : b.subs)
            theme::fill_rect(dl, map->to_map({c.x, c.y, c.x + c.w, c.y + c.h}), t.working.scaled(0.35f), 2);
        if (b.show_convs)
            for (const board::SubCardSave& c : b.conv_cards)
                theme::fill_rect(dl, map->to_map({c.x, c.y, c.x + c.w, c.y + c.h}), t.text_faint.scaled(0.35f), 2);
        theme::outline_rect(dl, map->view, t.accent, 3, 1.5f);
        dl->PopClipRect();
        Inert inert(grab.owner != Owner::Map);
        ImGui::SetCursorScreenPos({m.x0, m.y0});
        ImGui::InvisibleButton(gui::widget_id("board-map", active).c_str(), {m.width(), m.height()});
        if (ImGui::IsItemActive() && ImGui::IsMousePosValid()) board::map_click(b, area, *map, mouse.x, mouse.y);
    }

    // 14. Control bar.
    {
        using board::BarButton;
        std::string count = board::count_text(p.tabs.size(), b);
        const board::BarLayout place = bar_place(area, map, count);
        Layer layer(gui::widget_id("board-bar-layer", active), place.rect);
        ImDrawList* dl = layer.dl();
        theme::fill_rect(dl, place.rect, t.surface.scaled(0.96f), 10);
        theme::outline_rect(dl, place.rect, t.border, 10, 1);
        theme::text(dl, {place.count_x, place.count_y}, theme::Align::Left, count, 13, t.text_dim);
        Inert inert(grab.owner != Owner::Bar);
        if (bar_button(dl, t, place[BarButton::Helpers], gui::widget_id("board-btn", 0) + "helpers",
                       board::helpers_label(b),
                       "Click to switch between all helpers and only the ones still working. Also brings back "
                       "closed cards."))
            board::helpers_click(b);
        if (bar_button(dl, t, place[BarButton::Others], "board-btn##others", b.show_convs ? "Others: on" : "Others: off",
                       "Show this project's other conversations (last 7 days), also ones run by other apps"))
            b.show_convs = !b.show_convs;
        if (bar_button(dl, t, place[BarButton::Tidy], "board-btn##Tidy", "Tidy", "Line the cards up in rows")) {
            std::vector<std::uint64_t> ids;
            for (const Tab& tab : p.tabs) ids.push_back(tab.id);
            b.tidy(ids);
            board::fit(b, area, room, chrome_of);
            save();
        }
        if (bar_button(dl, t, place[BarButton::Fit], "board-btn##Fit", "Fit", "Show every card"))
            board::fit(b, area, room, chrome_of);
        std::string out_tip = "Zoom out (" + super_word() + "-scroll or pinch)";
        std::string in_tip = "Zoom in (" + super_word() + "-scroll or pinch)";
        if (bar_button(dl, t, place[BarButton::ZoomOut], "board-btn##-", "\u2212", out_tip.c_str()))
            board::zoom_centre(b, area, b.zoom / 1.2f);
        if (bar_button(dl, t, place[BarButton::Zoom], "board-zoom-100", board::zoom_label(b.zoom), "Back to 100%",
                       false))
            board::zoom_centre(b, area, 1.0f);
        if (bar_button(dl, t, place[BarButton::ZoomIn], "board-btn##+", "+", in_tip.c_str()))
            board::zoom_centre(b, area, b.zoom * 1.2f);
    }
    return result;
}

}  // namespace app
