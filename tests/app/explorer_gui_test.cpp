// The explorer panel in whole frames: a row dragged onto a pane lands there once, quoted; the
// menu's copy reaches the clipboard; the hide button hides the panel; a file opens in the editor
// by the name it has on disk.
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>

#include "context/context.h"
#include "process/shell_quote.h"
#include "support/app_frames.h"
#include "support/contrast.h"
#include "support/eventually.h"

using app::TabKind;
using gui::Event;
using gui::PointerButton;

namespace {

struct ExplorerFrame : ::testing::Test, testing_support::AppFrames {
    std::filesystem::path folder;
    ExplorerFrame() {
        q->hide_sidebar = true;
        q->show_explorer = true;
        app::Project& p = project_with({TabKind::Claude});
        folder = p.path;
        q->focus_request = p.tabs[0].id;
        frames(2);
    }
    // Folders are read again, on a thread, once their copy is 3 s old.
    void later() {
        app.clock.advance(std::chrono::seconds(3));
        ASSERT_TRUE(testing_support::eventually([&] {
            frames();
            return !q->explorer.folders->reading();
        }));
        frames(2);
    }
    float row_y(int i) const { return q->explorer.list_area.y0 + 22.0f * float(i) + 11; }
    // Frames until the finder's list of files is built and its results drawn.
    bool finder_ready() {
        if (!testing_support::eventually([&] {
                frames();
                auto index = q->explorer.index;
                std::lock_guard lock(index->mutex);
                return index->value && !index->value->files.empty();
            }))
            return false;
        frames(2);
        return true;
    }
};

}  // namespace

TEST_F(ExplorerFrame, ARowDroppedOnThePaneIsInsertedOnceAndQuoted) {
    const auto file = testing_support::write_file(folder / "odd name;\n.txt", "");
    later();
    const float y = row_y(0);
    imgui.push(Event::pointer_moved(40, y));
    imgui.push(Event::pointer_button(PointerButton::Primary, true, 40, y));
    frames(2);
    for (float x : {70.0f, 200.0f, 800.0f}) {
        imgui.push(Event::pointer_moved(x, 500));
        frames();
    }
    imgui.push(Event::pointer_button(PointerButton::Primary, false, 800, 500));
    frames(4);
    EXPECT_EQ(q->projects.back().tabs[0].message.utf8(), app::shell_escape_path(file.string()) + " ");
    EXPECT_EQ(app::shell_escape_path(file.string()).find('\n'), std::string::npos);
}

TEST_F(ExplorerFrame, CopyPathFromTheMenuAndHide) {
    testing_support::write_file(folder / "a.txt", "");
    later();
    click(40, row_y(0), PointerButton::Secondary);
    const ImVec2 at = ImGui::GetIO().MousePos;
    click(at.x + 40, at.y + 5 + 31 * 2 + 15);  // Open, Insert, Copy
    EXPECT_EQ(app.window.clipboard, (folder / "a.txt").string());

    const gui::Rect panel{0, 0, q->explorer_width, 900};
    click(panel.x1 - 8 - 10, 8 + 4 + 10);
    EXPECT_FALSE(q->show_explorer);
}

// A name that is not UTF-8 reaches the editor as the bytes it has on disk, from the tree and from
// the finder: opening it never names another file. Only what is shown is cleaned.
TEST_F(ExplorerFrame, ANameThatIsNotUtf8OpensThatVeryFile) {
    const std::string name = "bad\xffname.txt";
    const auto file = testing_support::write_file(folder / name, "");
    const auto opened = home.root() / "opened";
    const auto editor = testing_support::write_file(home.root() / "bin" / "code",
                                                    "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    chmod(editor.c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (editor.parent_path().string() + ":" + path).c_str(), 1);
    q->settings.open_with = "vscode";
    later();

    auto lines = [&] {
        std::vector<std::string> out;
        std::string text = testing_support::read_file(opened);
        for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
            out.push_back(text.substr(pos, end - pos));
        return out;
    };
    click(40, row_y(0));
    ASSERT_TRUE(testing_support::eventually([&] { return lines().size() == 1; }));

    q->explorer.query = "bad";
    ASSERT_TRUE(finder_ready());
    click(40, q->explorer.list_area.y0 + 18);
    ASSERT_TRUE(testing_support::eventually([&] { return lines().size() == 2; }));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{file.string(), file.string()}));
}

// A file deleted after the finder's list was made: choosing its row says so in a sentence of
// its own, not as something no opener could open.
TEST_F(ExplorerFrame, ChoosingAFileDeletedSinceTheListWasMadeSaysItIsMissing) {
    const auto file = testing_support::write_file(folder / "notes" / "gone.txt", "");
    q->explorer.query = "gone";
    ASSERT_TRUE(finder_ready());
    std::filesystem::remove(file);
    click(40, q->explorer.list_area.y0 + 18);
    ASSERT_TRUE(q->notice);
    EXPECT_EQ(q->notice->text, "The file " + context::without_home(file.string()) +
                                   " is missing: it was moved, renamed or deleted.");
}

using testing_support::contrast;

// The retro skin's finder field is the teal desktop colour: its hint stands out from it at least as
// much as the skin's other fields' hints stand out from theirs.
TEST_F(ExplorerFrame, TheRetroSearchHintReadsLikeTheSkinsOtherHints) {
    q->settings.theme = theme::ThemeName::Doors98;
    q->settings.doors_boot = false;
    frames(2);
    ImGuiWindow* panel = ImGui::FindWindowByName("explorer");
    ASSERT_TRUE(panel);
    const ImU32 field = q->theme().bg.to_imgui();
    const ImDrawList& dl = *panel->DrawList;
    ImVec4 box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : dl.VtxBuffer)
        if (v.col == field)
            box = ImVec4(std::min(box.x, v.pos.x), std::min(box.y, v.pos.y), std::max(box.z, v.pos.x),
                         std::max(box.w, v.pos.y));
    ASSERT_LT(box.x, box.z);
    // What is drawn inside the field, clear of its outline, is the hint.
    std::set<ImU32> hint;
    for (const ImDrawVert& v : dl.VtxBuffer)
        if (v.col != field && (v.col >> IM_COL32_A_SHIFT) != 0 && v.pos.x > box.x + 2.5f && v.pos.x < box.z - 2.5f &&
            v.pos.y > box.y + 2.5f && v.pos.y < box.w - 2.5f)
            hint.insert(v.col);
    ASSERT_EQ(hint.size(), 1u);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float others = contrast(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_TextDisabled]),
                                  ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_FrameBg]));
    EXPECT_GE(contrast(*hint.begin(), field), others);
}
