#pragma once
// A main struct without a window, on a manual clock, with services a test can replace.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/quillmesh.h"
#include "support/fake_agents.h"
#include "support/fake_window.h"
#include "support/manual_clock.h"

namespace testing_support {

struct TestApp {
    ManualClock clock;
    FakeWindow window;
    gui::CreationContext cc{nullptr, &window, std::make_shared<gui::Repaint>()};

    // The system's services except the clock, and no agent tool or update checks (they reach the
    // network).
    app::Services services() {
        app::Services s = app::Services::system();
        s.clock = &clock;
        s.agent_tools.reset();
        s.start_workers = nullptr;  // no listening socket unless a test asks for one
        s.git_checker = false;      // tests run the git checker's rounds themselves
        s.updates.reset();          // no check reaches a release site unless a test names one
        return s;
    }

    // The same, the bodies of the notifications (less the "Your move: …" a question brings) noted in
    // `notes`, and the sounds' names in `sounds` (none: not played).
    app::Services noting(std::vector<std::string>& notes, std::vector<std::string>* sounds = nullptr) {
        app::Services s = services();
        s.notify = [&notes](const std::string&, const std::string& body, std::uint64_t) {
            if (!body.starts_with("Your move: ")) notes.push_back(body);
        };
        s.play_sound = [sounds](const std::string& name) {
            if (sounds) sounds->push_back(name);
        };
        return s;
    }

    std::unique_ptr<app::Quillmesh> start(std::optional<std::string> screenshot = std::nullopt) {
        return start_with(services(), std::move(screenshot));
    }

    std::unique_ptr<app::Quillmesh> start_with(app::Services s, std::optional<std::string> screenshot = std::nullopt) {
        auto q = std::make_unique<app::Quillmesh>(cc, std::move(screenshot), std::move(s));
        q->wait_for_saves();  // start-up's own save has landed
        return q;
    }
};

// A project in `root`/site whose Claude tabs run the fake claude; returns its folder.
inline std::filesystem::path add_fake_claude_project(app::Quillmesh& q, const std::filesystem::path& root) {
    q.settings.claude_cmd = fake_agent("claude").string();
    auto folder = root / "site";
    std::filesystem::create_directories(folder);
    q.add_project(folder.string());
    return folder;
}

}  // namespace testing_support
