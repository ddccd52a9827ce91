// The chat view drawn in headless frames: choices, the question panel's limit, the 80-block
// window, folding runs of tools, and the smallest scale.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/chat/chat_view.h"
#include "support/headless_imgui.h"

namespace app::chat {
namespace {

using testing_support::HeadlessImGui;

struct ChatView : ::testing::Test {
    HeadlessImGui imgui{1000, 800};
    theme::Theme t = theme::Theme::of(theme::ThemeName::Dark);
    gui::Rect rect{100, 100, 700, 700};
    std::vector<subagents::Step> steps = {{"task", "Fix the login"}, {"text", "Looking at **it**."}};
    std::optional<limits::Question> question;
    float scale = 1.0f;
    std::optional<char> result;

    void frame(std::vector<gui::Event> events = {}) {
        for (auto& e : events) imgui.push(std::move(e));
        imgui.frame([&](gui::FrameInput&) {
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({1000, 800});
            ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
            result = chat_body(rect, "transcript1", steps, t, question, false, scale);
            ImGui::End();
        });
    }
    // Sizes asked for in a frame are baked before the next, and a scroll bar that appears narrows
    // the view: a few frames settle both.
    void settle() {
        for (int i = 0; i < 6; ++i) frame();
    }
    void click(float x, float y) {
        frame({gui::Event::pointer_moved(x, y)});
        frame({gui::Event::pointer_button(gui::PointerButton::Primary, true, x, y)});
        frame({gui::Event::pointer_button(gui::PointerButton::Primary, false, x, y)});
    }
    // Every vertex of this colour in the frame's draw lists.
    std::vector<ImVec2> drawn(gui::Color c) const {
        std::vector<ImVec2> out;
        ImDrawData* d = imgui.draw_data();
        for (int i = 0; i < d->CmdListsCount; ++i)
            for (const ImDrawVert& v : d->CmdLists[i]->VtxBuffer)
                if (v.col == c.to_imgui()) out.push_back(v.pos);
        return out;
    }
    ImVec4 bounds(gui::Color c) const {
        ImVec4 b{1e9, 1e9, -1e9, -1e9};
        for (ImVec2 p : drawn(c)) b = {std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.x), std::max(b.w, p.y)};
        return b;
    }
    ImGuiWindow* transcript_window() const {
        for (ImGuiWindow* w : imgui.context()->Windows)
            if (std::string_view(w->Name).find("transcript1_") != std::string_view::npos) return w;
        return nullptr;
    }
};

TEST_F(ChatView, ClickingAChoiceReturnsItsKey) {
    question = limits::Question{"Run the tests?", {{'1', "Yes"}, {'2', "Yes, always"}, {'3', "No"}}};
    settle();
    // The first row is gold with dark text; the others are outlined.
    EXPECT_FALSE(drawn(gui::Color::hex(0x1a1202)).empty());
    ImVec4 others = bounds(t.border_strong);
    ASSERT_LT(others.y, others.w);
    ImVec4 first = bounds(t.attention);
    EXPECT_LT(first.w, others.y + 1);
    click(others.x + 40, others.y + 8);
    // The click lands on the release frame only.
    EXPECT_EQ(result, std::optional<char>('2'));
    frame();
    EXPECT_EQ(result, std::nullopt);
}

TEST_F(ChatView, TheQuestionPanelTakesAtMostSeventyPercent) {
    limits::Question q{"Pick one", {}};
    for (char c = '1'; c <= '9'; ++c) q.choices.push_back({c, std::string(300, 'x')});
    question = q;
    settle();
    ImVec4 outline = bounds(t.attention.scaled(0.7f));
    EXPECT_NEAR(outline.y, rect.y1 - 8 - 0.7f * rect.height(), 1.5f);
    EXPECT_NEAR(outline.w, rect.y1 - 8, 1.5f);

    // A short question: the panel is only as tall as its rows.
    question = limits::Question{"Go?", {{'1', "Yes"}}};
    settle();
    EXPECT_GT(bounds(t.attention.scaled(0.7f)).y, rect.y1 - 0.3f * rect.height());
}

TEST_F(ChatView, OnlyTheLastEightyBlocksAreLaidOut) {
    auto many = [](int from, int to) {
        std::vector<subagents::Step> s;
        for (int i = from; i < to; ++i) s.push_back({i % 2 ? "tool" : "task", "step " + std::to_string(i)});
        return s;
    };
    steps = many(0, 100);
    settle();
    float all = transcript_window()->ScrollMax.y;
    steps = many(20, 100);
    settle();
    EXPECT_GT(all, 0);
    EXPECT_FLOAT_EQ(transcript_window()->ScrollMax.y, all);
}

TEST_F(ChatView, AnOpenRunStaysOpenWhenBlocksArrive) {
    for (int i = 0; i < 100; ++i) steps.push_back({i % 2 ? "tool" : "task", "step " + std::to_string(i)});
    settle();
    // The view sits at the bottom; headers are drawn in faint text, one cluster of rows each.
    std::vector<float> rows;
    for (ImVec2 p : drawn(t.text_faint))
        if (rows.empty() || p.y > rows.back() + 20) rows.push_back(p.y);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(drawn(t.text_dim).empty());
    click(rect.x0 + 200, rows[rows.size() - 3] + 4);
    EXPECT_FALSE(drawn(t.text_dim).empty());  // the run's steps are listed

    // Scrolling up is kept until the count of blocks changes, then the view follows once more.
    ImGuiWindow* w = transcript_window();
    ImGui::SetCurrentContext(imgui.context());
    w->ScrollTarget.y = 0;
    settle();
    EXPECT_EQ(w->Scroll.y, 0);
    steps.push_back({"task", "new"});
    steps.push_back({"tool", "new tool"});
    settle();
    EXPECT_FLOAT_EQ(w->Scroll.y, w->ScrollMax.y);
    EXPECT_FALSE(drawn(t.text_dim).empty());
}

TEST_F(ChatView, SmallScalesCountAsPointSix) {
    auto shot = [&](float s) {
        scale = s;
        settle();
        return drawn(t.text);
    };
    std::vector<ImVec2> tiny = shot(0.2f), floor = shot(0.6f), full = shot(1.0f);
    ASSERT_FALSE(floor.empty());
    ASSERT_EQ(tiny.size(), floor.size());
    for (std::size_t i = 0; i < tiny.size(); ++i) EXPECT_EQ(tiny[i].y, floor[i].y);
    EXPECT_NE(bounds(t.text).w, 0);
    EXPECT_LT(floor.back().y - floor.front().y, full.back().y - full.front().y);
}

}  // namespace
}  // namespace app::chat
