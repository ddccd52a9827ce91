/*
 * Acts as the dragging side of XDND from its own X connection and a hidden 1×1 window that owns
 * XdndSelection. A test finds the target with find_window, sends enter, position and drop or
 * leave, waits for the target's XdndStatus or XdndFinished, and answers its selection request with
 * serve_uri_list. Each message goes to the target's XdndProxy when it has one. The wait calls read
 * events only from this connection, with a five-second limit.
 */
#include "support/xdnd_source.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace testing_support {

namespace {

// Frees an xcb reply when it goes out of scope. A null reply is fine, since free ignores null.
template <class T>
struct Freed {
    T* p;
    ~Freed() { std::free(p); }
};

}  // namespace

XdndSource::XdndSource() {
    int screen = 0;
    // A display whose last client just left (the test before this one) starts over and refuses
    // connections for a moment.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
        // xcb_connect sets screen to the display's default screen number.
        conn_ = xcb_connect(nullptr, &screen);
        // After five seconds the last connection is kept whatever its state.
        if (!xcb_connection_has_error(conn_) || std::chrono::steady_clock::now() >= until) break;
        xcb_disconnect(conn_);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    root_ = it.data->root;
    window_ = xcb_generate_id(conn_);
    // The input-only window is the source identity placed in every message and the owner of the
    // drag selection.
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Owning XdndSelection is what makes the target send its SelectionRequest here when the drop
    // happens.
    xcb_set_selection_owner(conn_, window_, atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(conn_);
}

XdndSource::~XdndSource() { xcb_disconnect(conn_); }

xcb_atom_t XdndSource::atom(const char* name) {
    Freed<xcb_intern_atom_reply_t> r{
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::uint16_t(strlen(name)), name), nullptr)};
    return r.p ? r.p->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<xcb_window_t> XdndSource::find_window(const std::string& wm_class) {
    // Only the root's direct children are searched, so a window nested under a window manager's
    // frame is not found.
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr)};
    if (!tree.p) return std::nullopt;
    xcb_window_t* children = xcb_query_tree_children(tree.p);
    for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
        Freed<xcb_get_property_reply_t> p{xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr)};
        if (!p.p) continue;
        std::string value(static_cast<const char*>(xcb_get_property_value(p.p)),
                          std::size_t(xcb_get_property_value_length(p.p)));
        // "instance\0class\0"
        std::size_t nul = value.find('\0');
        if (nul == std::string::npos) continue;
        std::string cls = value.substr(nul + 1);
        if (!cls.empty() && cls.back() == '\0') cls.pop_back();
        Freed<xcb_get_window_attributes_reply_t> a{
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, children[i]), nullptr)};
        // The window must also be mapped and viewable.
        if (cls == wm_class && a.p && a.p->map_state == XCB_MAP_STATE_VIEWABLE) return children[i];
    }
    return std::nullopt;
}

xcb_window_t XdndSource::message_window(xcb_window_t target) {
    Freed<xcb_get_property_reply_t> p{xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, target, atom("XdndProxy"), XCB_ATOM_WINDOW, 0, 1), nullptr)};
    // One 32-bit item of 4 bytes is a window id. Anything else means no proxy.
    if (p.p && p.p->format == 32 && xcb_get_property_value_length(p.p) == 4)
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(p.p));
    return target;
}

void XdndSource::send(xcb_window_t target, xcb_atom_t type, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
                      std::uint32_t l4) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = target;  // stays the target when the message goes to its proxy
    e.type = type;
    // Per XDND, data.l[0] is always the source window, so the target knows whom to answer.
    e.data.data32[0] = window_;
    e.data.data32[1] = l1;
    e.data.data32[2] = l2;
    e.data.data32[3] = l3;
    e.data.data32[4] = l4;
    xcb_send_event(conn_, 0, message_window(target), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(conn_);
}

void XdndSource::enter(xcb_window_t target, const std::vector<std::string>& types) {
    std::uint32_t t[3] = {};
    // Only three types fit in XdndEnter; any further ones are not sent.
    for (std::size_t i = 0; i < types.size() && i < 3; ++i) t[i] = atom(types[i].c_str());
    // The high byte carries protocol version 5. Bit 0, which would say more types are listed
    // elsewhere, stays clear.
    send(target, atom("XdndEnter"), 5u << 24, t[0], t[1], t[2]);
}

void XdndSource::position(xcb_window_t target, int root_x, int root_y) {
    // The root position is packed as x in the high 16 bits and y in the low: (100,50) becomes
    // 0x00640032. The copy action goes in l[4].
    send(target, atom("XdndPosition"), 0, (std::uint32_t(root_x) << 16) | std::uint32_t(root_y & 0xffff),
         XCB_CURRENT_TIME, atom("XdndActionCopy"));
}

void XdndSource::leave(xcb_window_t target) { send(target, atom("XdndLeave"), 0, 0, 0, 0); }

// The drop's timestamp goes in l[2], the slot targets use when they fetch the selection.
void XdndSource::drop(xcb_window_t target) { send(target, atom("XdndDrop"), 0, XCB_CURRENT_TIME, 0, 0); }

namespace {

// The next event of the connection, waiting up to the deadline.
xcb_generic_event_t* next_event(xcb_connection_t* conn, std::chrono::steady_clock::time_point deadline) {
    // Events already queued are taken first. Only then is the socket polled, for the time left,
    // and null is returned once it runs out.
    while (true) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(conn)) return e;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
    }
}

}  // namespace

std::optional<XdndSource::Status> XdndSource::wait_message(xcb_atom_t type) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (xcb_generic_event_t* e = next_event(conn_, deadline)) {
        Freed<xcb_generic_event_t> held{e};
        // Masking with 0x7f drops the bit X sets on events sent by another client, which all XDND
        // replies are.
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
        auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
        // Events of other types are freed and lost, so a status arriving during wait_finished is
        // gone.
        if (m->type != type) continue;
        bool finished = type == atom("XdndFinished");
        // Bit 0 of l[1] is acceptance. The action sits in l[2] for XdndFinished but in l[4] for
        // XdndStatus.
        return Status{m->data.data32[0], (m->data.data32[1] & 1) != 0,
                      finished ? m->data.data32[2] : m->data.data32[4]};
    }
    return std::nullopt;
}

std::optional<XdndSource::Status> XdndSource::wait_status() { return wait_message(atom("XdndStatus")); }
std::optional<XdndSource::Status> XdndSource::wait_finished() { return wait_message(atom("XdndFinished")); }

bool XdndSource::serve_uri_list(const std::string& list) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (xcb_generic_event_t* e = next_event(conn_, deadline)) {
        Freed<xcb_generic_event_t> held{e};
        if ((e->response_type & 0x7f) != XCB_SELECTION_REQUEST) continue;
        auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
        // The list is written with the type the requestor asked for, 8-bit format, into the
        // property it named. Then SelectionNotify tells it the data is there.
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, r->target, 8,
                            std::uint32_t(list.size()), list.data());
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r->time;
        n.requestor = r->requestor;
        n.selection = r->selection;
        n.target = r->target;
        n.property = r->property;
        xcb_send_event(conn_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(conn_);
        // Only the first request is answered; later ones stay queued.
        return true;
    }
    return false;
}

}  // namespace testing_support
