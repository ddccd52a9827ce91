// What the take-updates and get-from-GitHub dialogs say, and whose name a finished run gets.
#include <gtest/gtest.h>

#include "app/github_dialogs.h"
#include "app/project.h"

using app::DialogLine;
using app::Tone;

namespace {

// Only the wording of each line is kept and its tone is dropped, so a case can compare plain
// strings.
std::vector<std::string> texts(const std::vector<DialogLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

// These lines are the same in every pull dialog for the project "site".
const std::string kBrings =
    "Brings GitHub's newer version of site to this computer. It only takes; nothing is sent to GitHub.";
const std::string kTold =
    "If a file changed here would be overwritten, or this computer has its own new commits too, nothing changes and "
    "you'll be told why.";
const std::string kWorking = "An agent is working in this project right now. Better to wait until it's done.";

}  // namespace

// The title uses "update" only for a count of one, so zero gets "updates". The changed-files line
// appears only when files are changed, and the working line only when an agent is working, always
// last.
TEST(PullAskLines, TitleCountsAndWarnings) {
    struct Case {
        std::uint32_t behind, changed;
        bool working;
        std::vector<std::string> want;
    } cases[] = {
        {1,
         1,
         false,
         {"Get 1 update from GitHub?", kBrings, kTold,
          "1 file is changed here and not committed. They stay as they are unless GitHub changed the same files."}},
        {0,
         3,
         true,
         {"Get 0 updates from GitHub?", kBrings, kTold,
          "3 files are changed here and not committed. They stay as they are unless GitHub changed the same files.",
          kWorking}},
        {2, 0, false, {"Get 2 updates from GitHub?", kBrings, kTold}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(app::pull_ask_lines("site", c.behind, c.changed, c.working)), c.want);
    auto lines = app::pull_ask_lines("site", 1, 1, true);
    // With both extra lines present, both are warnings.
    EXPECT_EQ(lines[3].tone, Tone::Warning);
    EXPECT_EQ(lines[4].tone, Tone::Warning);
}

TEST(GetAskLines, FromAndInto) {
    cloud_sync::SharedProject entry{"Site", "/home/u/Projects/site", "git@github.com:a/site.git", true, 3, false};
    // The Into line shows the third argument, not the entry's own folder.
    EXPECT_EQ(
        texts(app::get_ask_lines("Site", entry, "~/Projects/site")),
        (std::vector<std::string>{
            "Get Site from GitHub?",
            "A copy of the project is downloaded to this computer and added to the sidebar. Nothing on GitHub changes.",
            "From: git@github.com:a/site.git", "Into: ~/Projects/site"}));
    entry.github.reset();
    // An entry with no address still gets a From line, with nothing after the label.
    EXPECT_EQ(app::get_ask_lines("Site", entry, "x")[2].text, "From: ");
}

TEST(RunDisplayName, ProjectThenCopyThenFolder) {
    std::vector<app::Project> projects;
    projects.push_back(app::Project::for_folder("/p/a"));
    projects[0].name = "Alpha";
    std::vector<cloud_sync::SharedProject> copying{{"Beta", "/p/b", std::nullopt, false, std::nullopt, false},
                                                   {"Gamma", "/p/a", std::nullopt, false, std::nullopt, false}};
    // A project with that folder wins over a copy with the same folder, so Gamma is never chosen
    // here.
    EXPECT_EQ(app::run_display_name(projects, copying, "/p/a"), "Alpha");
    EXPECT_EQ(app::run_display_name(projects, copying, "/p/b"), "Beta");
    EXPECT_EQ(app::run_display_name(projects, copying, "/p/b/"), "/p/b/");  // folders compare as texts
}
