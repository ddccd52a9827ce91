#pragma once
// The changes window as the main struct holds it. Loading and drawing come with the window.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gui {
class Repaint;
}

namespace diff {

class DiffView {
public:
    bool open = false;
    std::uint8_t palette = 0;
    std::optional<std::string> selected_file;

    // Opens the window on a project. Another folder than the one shown drops the selected file.
    void show_project(const std::shared_ptr<gui::Repaint>& repaint, const std::string& name, const std::string& folder);

    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }

private:
    std::string folder_;
    std::string name_;
};

}  // namespace diff
