#pragma once
// Desktop notifications over the session bus (freedesktop Notifications), and the clicks on
// them. Sending never blocks the UI thread: a bus thread of its own talks to the server.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {
class Repaint;
}

namespace notify {

// "qm-{tab}-{ms}": the tab id is read from the second piece (digits, one leading "+", no overflow).
std::string note_id(std::uint64_t tab_id, std::uint64_t now_ms);
std::optional<std::uint64_t> tab_of_id(std::string_view id);

// The name and icon the desktop shows beside every note; the icon and the desktop entry are
// what scripts/install-desktop.sh installs.
inline constexpr std::string_view kAppName = "Quillmesh";
inline constexpr std::string_view kIconName = "quillmesh";

// The desktop already names the program beside the note, so a title "Quillmesh · x" shows as "x".
std::string shown_title(std::string_view title);

// Servers may read the body as markup; agent text must show as typed.
std::string escape_markup(std::string_view text);

class Notifier {
public:
    // Used when the bus or its notification server is missing or fails (e.g. `notify-send`).
    using Fallback = std::function<void(const std::string& title, const std::string& body)>;

    explicit Notifier(Fallback fallback = {});
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void send(std::shared_ptr<gui::Repaint> repaint, const std::string& title, const std::string& body,
              std::uint64_t tab_id);
    // The clicked tab ids in click order; empties the list.
    std::vector<std::uint64_t> take_clicks();
    // True once the bus or the server failed; later notes go straight to the fallback.
    bool refused() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The program's notifier.
Notifier& notifier();
void send(std::shared_ptr<gui::Repaint> repaint, const std::string& title, const std::string& body,
          std::uint64_t tab_id);
std::vector<std::uint64_t> take_clicks();

}  // namespace notify
