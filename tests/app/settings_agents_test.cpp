// What the Agents page says of each agent tool, for every version and update state.
#include <gtest/gtest.h>

#include "app/settings_agents.h"

using agents::UpdateState;
using Control = app::ToolRow::Control;

// The table pins how tool_row chooses. Before the first check it shows only "Checking…". An
// updating, done or failed state shows its own message. A failure still offers Update when the
// installed version is behind, or How to install when nothing is installed. Versions compare by
// number, so 2.10.0 is newer than 2.9.0. A version ahead of the latest, or an unknown latest,
// reads as up to date. When the registry did not answer, a newer version known from an earlier
// check is still offered.
TEST(AgentsPage, ToolRows) {
    const std::string not_installed =
        "Not installed on this computer. Quillmesh works with Claude Code, Codex, or both.";
    const UpdateState idle, updating{UpdateState::Kind::Updating, {}};
    const UpdateState done{UpdateState::Kind::Done, "Updated to 2.1.0."};
    const UpdateState failed{UpdateState::Kind::Failed, "The update didn't finish."};
    // Each case gives an Info, whether the first check is done, the expected description and
    // control, and the retry time to pass.
    struct Case {
        const char* name;
        agents::Info info;
        bool check_done;
        app::ToolRow row;
        // Defaults to "18:04". A case giving "" expects the unreachable message without its
        // "Trying again at" sentence.
        std::string retry_at = "18:04";
    } cases[] = {
        {"before the first check", {idle, std::nullopt, std::nullopt}, false, {"Checking…", Control::None}},
        {"not installed", {idle, std::nullopt, "2.1.0"}, true, {not_installed, Control::HowToInstall}},
        {"newer", {idle, "2.0.14", "2.1.0"}, true, {"Version 2.0.14 · 2.1.0 is available", Control::Update}},
        {"newer by numbers, not text",
         {idle, "2.9.0", "2.10.0"},
         true,
         {"Version 2.9.0 · 2.10.0 is available", Control::Update}},
        {"up to date", {idle, "2.1.0", "2.1.0"}, true, {"Version 2.1.0 · up to date", Control::None}},
        {"installed one ahead", {idle, "2.2.0", "2.1.0"}, true, {"Version 2.2.0 · up to date", Control::None}},
        {"latest unknown", {idle, "2.1.0", std::nullopt}, true, {"Version 2.1.0 · up to date", Control::None}},
        {"registry unreachable",
         {idle, "2.1.0", std::nullopt, true},
         true,
         {"Version 2.1.0 · couldn't check for a newer version (the registry didn't answer). Trying again at 18:04.",
          Control::None}},
        {"unreachable, an earlier check's latest the same",
         {idle, "2.1.0", "2.1.0", true},
         true,
         {"Version 2.1.0 · couldn't check for a newer version (the registry didn't answer). Trying again at 18:04.",
          Control::None}},
        {"unreachable, no next check known",
         {idle, "2.1.0", std::nullopt, true},
         true,
         {"Version 2.1.0 · couldn't check for a newer version (the registry didn't answer).", Control::None},
         ""},
        {"unreachable, an earlier check's newer one still offered",
         {idle, "2.0.14", "2.1.0", true},
         true,
         {"Version 2.0.14 · 2.1.0 is available", Control::Update}},
        {"updating",
         {updating, "2.0.14", "2.1.0"},
         true,
         {"Updating… agents that are running keep working.", Control::Spinner}},
        {"updated", {done, "2.1.0", "2.1.0"}, true, {"Updated to 2.1.0.", Control::None}},
        {"failed, still behind", {failed, "2.0.14", "2.1.0"}, true, {"The update didn't finish.", Control::Update}},
        {"failed, gone", {failed, std::nullopt, "2.1.0"}, true, {"The update didn't finish.", Control::HowToInstall}},
    };
    // Each case's name is printed on a mismatch, so a failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(app::tool_row(c.info, c.check_done, c.retry_at), c.row) << c.name;
}
