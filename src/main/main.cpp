// Quillmesh: runs AI coding agents and shells side by side, organised by project.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <tuple>

#include "app/data_dir.h"
#include "app/early_terminals.h"
#include "app/quillmesh.h"
#include "gui/assets.h"
#include "gui/fonts.h"
#include "gui/quit_signals.h"
#include "gui/shell.h"
#include "instance/instance.h"
#include "main/args.h"
#include "main/fonts.h"
#include "main/window_forward.h"
#include "main/window_icon.h"
#include "platform/startup_heap.h"
#include "process/reaper.h"
#include "screenshot/screenshot.h"

namespace {

// A screenshot run must end even if the display or the driver stalls.
void start_screenshot_watchdog() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(120));
        std::fputs("screenshot failed: no picture within 120 seconds\n", stderr);
        _exit(1);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    // Answered before anything touches the display: these work on a machine without one.
    entry::CommandLine command = entry::read_command_line(args);
    switch (command.ask) {
    case entry::CommandLine::Ask::Help: std::fputs(entry::usage().c_str(), stdout); return 0;
    case entry::CommandLine::Ask::Version: std::fputs(entry::version_line().c_str(), stdout); return 0;
    case entry::CommandLine::Ask::Refuse: std::fputs(command.refusal.c_str(), stderr); return 2;
    case entry::CommandLine::Ask::Run: break;
    }
    platform::reserve_startup_heap();
    gui::catch_quit_signals();
    gui::open_display_early();
    std::optional<std::string> shot = command.screenshot;

    gui::WindowOptions options;
    options.after_first_frame = platform::settle_startup_heap;
    options.icon = std::async(std::launch::async, [] { return entry::window_icon(128); });
    // Held until the program ends: a second copy must never write into this one's data folder.
    std::unique_ptr<instance::Running> running;
    // The restored shells start while the window opens.
    std::future<std::shared_ptr<app::EarlyTerminals>> early_terminals;
    auto forward = std::make_shared<entry::ForwardRequests>();
    if (shot) {
        options.take_focus = false;
        options.keep_geometry = false;
        if (auto size =
                entry::screenshot_size(std::getenv("QUILLMESH_SHOT_SIZE"), options.min_width, options.min_height))
            std::tie(options.width, options.height) = *size;
        start_screenshot_watchdog();
    } else if (auto dir = app::data_dir()) {
        instance::Claim claim = instance::claim(*dir, [forward] { forward->ask(); });
        if (claim.outcome == instance::Outcome::BroughtForward) {
            std::printf("%s\n", instance::kBroughtForward.data());
            return 0;
        }
        if (claim.outcome == instance::Outcome::AlreadyRunning) {
            std::fprintf(stderr, "%s\n", instance::kAlreadyRunning.data());
            return 1;
        }
        running = std::move(claim.running);
        options.geometry_file = (*dir / "window").string();
        const gui::WindowSize window = gui::opening_size(options);
        early_terminals =
            std::async(std::launch::async, [dir = *dir, window]() -> std::shared_ptr<app::EarlyTerminals> {
                try {
                    return app::EarlyTerminals::start(dir, float(window.width), float(window.height));
                } catch (const std::exception&) {
                    return nullptr;  // the first frame starts the tabs as usual
                }
            });
    } else {
        options.keep_geometry = false;
    }

    // The font set (fontconfig and the font files) is read while the window opens.
    std::future<gui::FontSet> font_set =
        std::async(std::launch::async, [] { return entry::font_set_for(false, "Default", "Default"); });
    gui::ShellResult result = gui::run_shell(options, [&](gui::CreationContext& cc) -> std::unique_ptr<gui::App> {
        gui::Fonts::of_current().install(font_set.get());
        forward->attach(cc.repaint);
        auto quillmesh = std::make_unique<app::Quillmesh>(cc, shot);
        if (early_terminals.valid()) quillmesh->adopt_early_terminals(early_terminals.get());
        return std::make_unique<entry::ForwardingApp>(std::move(quillmesh), cc.window, forward);
    });
    // Shells started for a window that never opened end with the others. Terminals dropped with
    // the window are still in their hang-up grace time: no agent may outlive the program.
    if (early_terminals.valid()) early_terminals.get();
    process::finish_stops();
    if (result.error) {
        std::fprintf(stderr, "%s\n", result.error->c_str());
        return 1;
    }
    return result.exit_code;
}
