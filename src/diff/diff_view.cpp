// The changes window's state and load cycle; drawing is in diff_window.cpp and file_pane.cpp.
#include "diff/diff_view.h"

#include <algorithm>

#include "gui/repaint.h"
#include "links/open.h"

namespace diff {

// By default, loads run through start_load and links open through links::open. Tests replace both
// members.
DiffView::DiffView()
    : starter([](std::string folder, Mode mode, std::shared_ptr<ResultSlot> into, std::function<void()> wake) {
          start_load(std::move(folder), mode, std::move(into), std::move(wake));
      }),
      opener([](const links::Link& link, std::string_view with) { links::open(link, with); }) {}

void DiffView::show_project(const std::shared_ptr<gui::Repaint>& repaint, Instant now, const std::string& project_name,
                            const std::string& folder) {
    // Another folder drops the result, the selection and the filter. The same folder keeps them
    // and only starts a load.
    if (folder != dir) {
        loaded.reset();
        selected.reset();
        filter.clear();
    }
    dir = folder;
    name = project_name;
    open = true;
    load(repaint, now);
}

void DiffView::load(const std::shared_ptr<gui::Repaint>& repaint, Instant now) {
    // At most one load is in flight. A refresh click or a due reload during a load is ignored.
    if (loading) return;
    loading = true;
    last_load = now;
    // A weak pointer, so a load that finishes after the window's repaint is gone neither keeps it
    // alive nor calls it.
    std::weak_ptr<gui::Repaint> weak = repaint;
    starter(dir, mode, slot, [weak] {
        if (auto r = weak.lock()) r->request();
    });
}

void DiffView::take_result() {
    std::optional<LoadResult> result = slot->take();
    if (!result) return;
    // Loading is cleared for any result, even a stale one, so the next load can start.
    loading = false;
    // A result for another folder or mode is dropped, which covers loads started before a switch.
    if (result->folder != dir || result->mode != mode) return;
    // An equal signature means nothing changed: keep the shown result with its opened gaps.
    if (!loaded || loaded->signature != result->loaded.signature) loaded = std::move(result->loaded);
}

void DiffView::reload_if_due(const std::shared_ptr<gui::Repaint>& repaint, Instant now) {
    if (loading) return;
    // The first load runs when last_load is unset. After that, a reload is due 4 s after the
    // previous load started, because load stamps last_load at its start.
    if (!last_load || now - *last_load >= kReloadEvery) load(repaint, now);
}

void DiffView::switch_mode(Mode to, const std::shared_ptr<gui::Repaint>& repaint, Instant now) {
    mode = to;
    loaded.reset();
    selected.reset();
    // Loading is reset so the new mode's load starts now instead of waiting for the old one. A
    // late old-mode result then fails the mode check in take_result.
    loading = false;
    slot->clear();
    load(repaint, now);
}

std::string DiffView::branch_label() const {
    if (loaded && loaded->main) return "Branch vs " + *loaded->main;
    return "Branch vs main";
}

// With no selection, or one whose file has left the result, the first file is chosen and
// scroll_reset asks for the scroll to go back.
void DiffView::settle_selection() {
    if (!loaded || loaded->files.empty()) return;
    const auto& files = loaded->files;
    bool present =
        selected && std::any_of(files.begin(), files.end(), [&](const FileDiff& f) { return f.path == *selected; });
    if (!present) {
        selected = files.front().path;
        scroll_reset = true;
    }
}

}  // namespace diff
