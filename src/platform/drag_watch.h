#pragma once
// Files dragged over the window, as the X drag-and-drop protocol (XDND) tells them. GLFW answers
// that protocol itself and reports only the drop, not the drag; so the window names a window of
// ours as its drop proxy, and this watcher, on an X connection and a thread of its own, answers
// the drag source: it knows while files hover and where, and hands over the drop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct DragHover {
    bool active = false;          // files are being dragged over the window
    bool position_known = false;  // the pointer's place is known
    float x = 0, y = 0;           // window coordinates
    bool operator==(const DragHover&) const = default;
};

struct DroppedFiles {
    std::vector<std::string> paths;
    float x = 0, y = 0;
};

class DragWatch {
public:
    // Takes the drop protocol of the X window `window` (a top-level window with XdndAware set).
    // `wake` is called from the watcher's thread whenever the hover changes or files arrive.
    // None when there is no X display (Wayland without XWayland) or the proxy cannot be made;
    // GLFW's own drop then still works.
    static std::unique_ptr<DragWatch> start(unsigned long window, std::function<void()> wake);
    virtual ~DragWatch() = default;

    virtual DragHover hover() const = 0;
    // Files dropped since the last call, in order.
    virtual std::vector<DroppedFiles> take_drops() = 0;
};

// "file:" URIs of a text/uri-list as local paths; other schemes and comment lines are skipped,
// and a percent escape that does not decode leaves the line out.
std::vector<std::string> paths_of_uri_list(const std::string& list);

}  // namespace platform
