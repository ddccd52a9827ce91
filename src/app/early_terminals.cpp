/*
 * Starts the restored project's shell tabs before the window's first frame and keeps them until
 * that frame's tabs claim them. start reads state.json, picks the project the window opens on and
 * spawns one terminal per shell tab on its pane's grid. The terminals' output reaches a shared
 * Frames object that stays idle until attach hands it the window's Repaint. take then passes each
 * terminal to the tab with the same id, folder and no command, resizing it to the grid the tab
 * really has.
 */
#include "app/early_terminals.h"

#include <algorithm>
#include <mutex>

#include "app/project.h"
#include "app/save_file.h"
#include "app/start_size.h"
#include "app/state_store.h"
#include "gui/glyph_cache.h"
#include "gui/repaint.h"
#include "main/fonts.h"
#include "safe_file/safe_file.h"
#include "term/terminal.h"

namespace app {

// Where the terminals' output asks for frames: nowhere until the window exists.
struct EarlyTerminals::Frames {
    // Guards repaint and asked, since ask runs from the terminals' output callbacks while attach
    // sets the target.
    std::mutex mutex;
    // Held weakly, so Frames never keeps the window's repaint alive.
    std::weak_ptr<gui::Repaint> repaint;
    // Records that output came before any repaint was attached, so attach can make up for it once.
    bool asked = false;

    void ask() {
        std::lock_guard lock(mutex);
        if (auto r = repaint.lock())
            r->request_output();
        else
            asked = true;
    }
};

struct EarlyTerminals::Started {
    std::uint64_t id = 0;
    std::string folder;
    std::unique_ptr<term::Terminal> terminal;
};

EarlyTerminals::EarlyTerminals() : frames_(std::make_shared<Frames>()) {}
EarlyTerminals::~EarlyTerminals() = default;

std::size_t EarlyTerminals::count() const { return started_.size(); }

// Each failure path returns an empty EarlyTerminals rather than null, so callers always get an
// object to attach and take from.
std::shared_ptr<EarlyTerminals> EarlyTerminals::start(const std::filesystem::path& dir, float width, float height) {
    auto early = std::shared_ptr<EarlyTerminals>(new EarlyTerminals());
    std::optional<std::string> text = safe_file::read_whole(dir / "state.json", kStateFileCap);
    if (!text) return early;
    std::optional<SaveFile> saved = read_state(*text);
    if (!saved || saved->projects.empty()) return early;
    // The project the window opens on, as the start-up picks it.
    const ProjectSave& chosen = saved->projects[saved->active < saved->projects.size() ? saved->active : 0];
    const bool shells = std::any_of(chosen.tabs.begin(), chosen.tabs.end(),
                                    [](const TabSave& tab) { return tab.kind == TabKind::Shell; });
    if (chosen.closed || !shells) return early;

    // What a shell prints first is wrapped for the grid it starts on: that of its pane.
    const Project project = Project::from_save(chosen);
    const Settings& settings = saved->settings;
    // The cell size comes from the saved font and size, so that the pane grids match what the
    // window will lay out at this width and height.
    const float m_width = gui::monospace_m_width(entry::terminal_fonts(settings.term_font), settings.term_size);
    const PaneRoom room =
        opening_room(*saved, width, height, term::Terminal::cell_of(m_width, settings.term_size));
    for (std::size_t k = 0; k < project.tabs.size(); ++k) {
        if (project.tabs[k].kind != TabKind::Shell) continue;
        // The callback holds a shared_ptr to Frames, so it can still be called safely after
        // EarlyTerminals itself is gone.
        auto terminal = term::Terminal::spawn({}, project.path, [frames = early->frames_] { frames->ask(); },
                                              pane_grid(project, k, false, room));
        early->started_.push_back({project.tabs[k].id, project.path, std::move(terminal)});
    }
    return early;
}

std::unique_ptr<term::Terminal> EarlyTerminals::take(std::uint64_t id, const std::string& command,
                                                     const std::string& folder, term::GridSize size) {
    for (Started& s : started_) {
        // A terminal already taken is a moved-from null pointer here, so each one is handed out at
        // most once.
        if (s.id != id || !s.terminal) continue;
        // A shell runs no command; anything else starts as the tab asks.
        if (!command.empty() || s.folder != folder) return nullptr;
        if (s.terminal->rows != size.rows || s.terminal->cols != size.cols)
            s.terminal->resize(size.rows, size.cols, 0, 0);
        return std::move(s.terminal);
    }
    return nullptr;
}

// Clears asked even when repaint is null, so output that came earlier asks for no frame later.
void EarlyTerminals::attach(const std::shared_ptr<gui::Repaint>& repaint) {
    std::lock_guard lock(frames_->mutex);
    frames_->repaint = repaint;
    if (frames_->asked && repaint) repaint->request_output();
    frames_->asked = false;
}

}  // namespace app
