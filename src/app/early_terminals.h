#pragma once
// The shells of the restored project on screen, started while the window opens rather than in its
// first frame, so that their prompts are ready when the window is.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gui {
class Repaint;
}
namespace term {
class Terminal;
struct GridSize;
}

namespace app {

class EarlyTerminals {
public:
    // Reads state.json in `dir`, changing nothing, and starts the shell tabs of the project the
    // window opens on, each on the grid of its pane in a window of `width`×`height`. None are
    // started when the state cannot be read: the window's own start-up deals with that file.
    static std::shared_ptr<EarlyTerminals> start(const std::filesystem::path& dir, float width, float height);
    ~EarlyTerminals();

    // The terminal started for tab `id`, when it runs `command` in `folder` as the tab would now,
    // set to `size` (the window may have opened at another size); none otherwise.
    std::unique_ptr<term::Terminal> take(std::uint64_t id, const std::string& command, const std::string& folder,
                                         term::GridSize size);
    // Output asks `repaint` for frames from now on, and once now if some came before.
    void attach(const std::shared_ptr<gui::Repaint>& repaint);

    std::size_t count() const;

private:
    struct Frames;
    struct Started;
    EarlyTerminals();
    std::shared_ptr<Frames> frames_;
    std::vector<Started> started_;
};

}  // namespace app
