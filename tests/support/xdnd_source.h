#pragma once
// The source side of the X drag-and-drop protocol, as a file manager speaks it, for tests that
// drag files over a window on the test display.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class XdndSource {
public:
    XdndSource();  // connects to $DISPLAY
    ~XdndSource();
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    xcb_connection_t* connection() const { return conn_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name);

    // The top-level window whose WM_CLASS class is `name`, if one is mapped.
    std::optional<xcb_window_t> find_window(const std::string& wm_class);
    // Where messages for `target` go: its XdndProxy when it names one, else itself.
    xcb_window_t message_window(xcb_window_t target);

    void enter(xcb_window_t target, const std::vector<std::string>& types);
    void position(xcb_window_t target, int root_x, int root_y);
    void leave(xcb_window_t target);
    void drop(xcb_window_t target);

    struct Status {
        xcb_window_t target = 0;
        bool accepted = false;
        xcb_atom_t action = 0;
    };
    // Waits (a few seconds at most) for the target's XdndStatus / XdndFinished.
    std::optional<Status> wait_status();
    std::optional<Status> wait_finished();
    // Answers the target's request for the dragged data with this text/uri-list, once.
    bool serve_uri_list(const std::string& list);

private:
    void send(xcb_window_t target, xcb_atom_t type, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
              std::uint32_t l4);
    std::optional<Status> wait_message(xcb_atom_t type);

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
};

}  // namespace testing_support
