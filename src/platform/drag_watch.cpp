/*
 * Runs an XDND drop target on a second X connection. begin makes an input-only proxy window, names
 * it as the application window's XdndProxy and starts a thread that polls that connection. Enter,
 * position and leave messages update a mutex-guarded hover state. A drop asks the source to
 * convert its selection to text/uri-list onto the proxy, and the notify handler turns the file
 * URIs into paths and queues them for take_drops. The destructor stops the thread through a pipe
 * before closing the connection.
 */
#include "platform/drag_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes into bytes. A truncated or non-hex escape fails the whole string, so "a%2"
// and "a%zz" give none, while "a%20b" gives "a b".
std::optional<std::string> percent_decoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        int hi = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hex_digit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        char c = char(hi * 16 + lo);
        if (c == '\0') return std::nullopt;  // a path cannot hold it
        out += c;
        i += 2;
    }
    return out;
}

std::string local_host_name() {
    char name[256] = {};
    // One byte is held back from gethostname so a truncated name still ends at the zeroed buffer's
    // terminator. An empty name from a failure matches no host, because empty hosts are accepted
    // before this comparison.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

std::vector<std::string> paths_of_uri_list(const std::string& list) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string_view line(list.data() + start, end - start);
        // start moves past the newline before any continue, so skipped lines still advance.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        constexpr std::string_view kScheme = "file://";
        if (line.substr(0, kScheme.size()) != kScheme) continue;
        line.remove_prefix(kScheme.size());
        std::size_t slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        std::string_view host = line.substr(0, slash);
        // Only an empty host, localhost or this machine's name counts as local. The name is looked
        // up again for each line that names some other host.
        if (!host.empty() && host != "localhost" && host != local_host_name()) continue;
        // The path keeps its leading slash, and a line whose escapes fail is dropped without
        // affecting the others.
        if (auto path = percent_decoded(line.substr(slash))) paths.push_back(std::move(*path));
    }
    return paths;
}

namespace {

// XCB, not Xlib: Xlib's error handler is process-wide and GLFW resets it, so an error on our
// connection (a drag source that vanished) could end the program; XCB hands errors back instead.
template <class T>
struct Reply {
    // Owns a reply that XCB allocated with malloc and frees it at scope exit; a null reply, from a
    // failed request, tests false.
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

class XDragWatch final : public DragWatch {
public:
    XDragWatch(xcb_connection_t* conn, xcb_window_t root, xcb_window_t target, std::function<void()> wake)
        : conn_(conn), root_(root), target_(target), wake_(std::move(wake)) {}

    ~XDragWatch() override {
        if (thread_.joinable()) {
            char byte = 0;
            // A byte on the pipe wakes the thread's poll and makes run return, so the join does
            // not hang on the X socket. The connection closes only after the thread that reads it
            // has ended.
            if (write(stop_[1], &byte, 1) < 0) {
            }
            thread_.join();
        }
        for (int fd : stop_)
            if (fd >= 0) close(fd);
        xcb_disconnect(conn_);
    }

    bool begin() {
        // The stop pipe and the X socket are marked close-on-exec so child processes do not
        // inherit them.
        if (pipe2(stop_, O_CLOEXEC) != 0) return false;
        fcntl(xcb_get_file_descriptor(conn_), F_SETFD, FD_CLOEXEC);
        auto atom = [&](const char* name) -> xcb_atom_t {
            Reply<xcb_intern_atom_reply_t> r(
                xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::uint16_t(strlen(name)), name), nullptr));
            // An atom that cannot be interned becomes NONE; only XdndAware, XdndProxy and the
            // URI-list type are required to continue.
            return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        aware_ = atom("XdndAware");
        proxy_prop_ = atom("XdndProxy");
        enter_ = atom("XdndEnter");
        position_ = atom("XdndPosition");
        status_ = atom("XdndStatus");
        leave_ = atom("XdndLeave");
        drop_ = atom("XdndDrop");
        finished_ = atom("XdndFinished");
        selection_ = atom("XdndSelection");
        type_list_ = atom("XdndTypeList");
        action_copy_ = atom("XdndActionCopy");
        uri_list_ = atom("text/uri-list");
        landing_ = atom("QUILLMESH_DROP");
        if (!aware_ || !proxy_prop_ || !uri_list_) return false;

        proxy_ = xcb_generate_id(conn_);
        // A 1x1 input-only window off screen at -10,-10: never seen or clicked, but able to
        // receive client messages and hold converted properties.
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, proxy_, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        std::uint32_t version = 5;
        // Protocol version 5 is advertised on the proxy.
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, proxy_, aware_, XCB_ATOM_ATOM, 32, 1, &version);
        // The proxy names itself, as the protocol asks, and the window names the proxy.
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, proxy_, proxy_prop_, XCB_ATOM_WINDOW, 32, 1, &proxy_);
        // Only this request is checked. A failure returns false before the thread starts, and
        // start then gives none.
        xcb_void_cookie_t set = xcb_change_property_checked(conn_, XCB_PROP_MODE_REPLACE, target_, proxy_prop_,
                                                            XCB_ATOM_WINDOW, 32, 1, &proxy_);
        if (xcb_generic_error_t* error = xcb_request_check(conn_, set)) {
            std::free(error);
            return false;
        }
        // The thread starts only after every member it reads has been set.
        thread_ = std::thread([this] { run(); });
        return true;
    }

    DragHover hover() const override {
        std::lock_guard lock(mutex_);
        return hover_;
    }

    std::vector<DroppedFiles> take_drops() override {
        std::lock_guard lock(mutex_);
        return std::exchange(drops_, {});
    }

private:
    void run() {
        pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // Queued events are drained before each poll, because XCB may already have read them off
        // the socket, where poll would not see them.
        while (!xcb_connection_has_error(conn_)) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
                // The top bit marks events another client sent with SendEvent, as XDND messages
                // are; masking it lets them reach the cases.
                switch (e->response_type & 0x7f) {
                    case XCB_CLIENT_MESSAGE:
                        on_message(*reinterpret_cast<xcb_client_message_event_t*>(e));
                        break;
                    case XCB_SELECTION_NOTIFY:
                        on_selection(*reinterpret_cast<xcb_selection_notify_event_t*>(e));
                        break;
                    default:  // errors of requests to a vanished source end here, harmlessly
                        break;
                }
                std::free(e);
            }
            // No timeout: the thread sleeps until X traffic or the stop pipe wakes it, and an
            // interrupted poll just loops.
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            // Any event on the stop pipe, the byte or its closing, ends the thread.
            if (fds[1].revents) return;
        }
    }

    void set_hover(DragHover h) {
        {
            std::lock_guard lock(mutex_);
            // An unchanged hover wakes no one. wake_ runs outside the lock, so the callback may
            // call hover without deadlocking.
            if (hover_ == h) return;
            hover_ = h;
        }
        wake_();
    }

    bool offers_uri_list(const xcb_client_message_event_t& m) {
        const std::uint32_t* l = m.data.data32;
        // Bit 0 of the flags word says the source offers more than three types. Otherwise they sit
        // in words 2 to 4, and no round trip is needed.
        if (!(l[1] & 1)) return l[2] == uri_list_ || l[3] == uri_list_ || l[4] == uri_list_;
        // With more types, the source's XdndTypeList is read, up to 1024 32-bit items. A missing
        // list or one in another format refuses the drag.
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, l[0], type_list_, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (!r || r->format != 32) return false;
        auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.p));
        int count = xcb_get_property_value_length(r.p) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == uri_list_) return true;
        return false;
    }

    void send(xcb_window_t to, xcb_atom_t type, std::uint32_t l1, std::uint32_t l2, std::uint32_t l3,
              std::uint32_t l4) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = to;
        e.type = type;
        // Word 0 of every message sent back is the target window.
        e.data.data32[0] = target_;
        e.data.data32[1] = l1;
        e.data.data32[2] = l2;
        e.data.data32[3] = l3;
        e.data.data32[4] = l4;
        // Sent straight to the source window with no event mask, and flushed so the source hears
        // back at once.
        xcb_send_event(conn_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(conn_);
    }

    void on_message(const xcb_client_message_event_t& m) {
        if (m.format != 32) return;
        const std::uint32_t* l = m.data.data32;
        xcb_window_t source = l[0];
        if (m.type == enter_) {
            source_ = source;
            // A new enter replaces any earlier source, and the hover shows only when the URI list
            // is offered.
            accept_ = offers_uri_list(m);
            set_hover({.active = accept_});
        } else if (m.type == position_ && source == source_) {
            // The root position packs a signed x in the high 16 bits and a signed y in the low 16,
            // so 0x00640032 is x 100, y 50.
            std::int16_t rx = std::int16_t(l[2] >> 16), ry = std::int16_t(l[2] & 0xffff);
            Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
                conn_, xcb_translate_coordinates(conn_, root_, target_, rx, ry), nullptr));
            // If the translation fails, the hover stays active without a position.
            if (accept_)
                set_hover({.active = true,
                           .position_known = bool(r),
                           .x = r ? float(r->dst_x) : 0.f,
                           .y = r ? float(r->dst_y) : 0.f});
            // Bit 1: keep sending positions, so the overlay follows the pointer.
            send(source_, status_, accept_ ? 3 : 2, 0, 0, accept_ ? action_copy_ : xcb_atom_t(XCB_ATOM_NONE));
        } else if (m.type == leave_ && source == source_) {
            source_ = XCB_NONE;
            set_hover({});
        } else if (m.type == drop_ && source == source_) {
            // A refused drop is finished at once with no action, so the source is not left
            // waiting.
            if (!accept_) {
                send(source_, finished_, 0, 0, 0, 0);
                source_ = XCB_NONE;
                set_hover({});
                return;
            }
            dropping_ = source_;
            // The data arrives later as a SelectionNotify: the source is asked to write the URI
            // list into a property on the proxy, with the drop's timestamp taken from word 2.
            xcb_convert_selection(conn_, proxy_, selection_, uri_list_, landing_, l[2]);
            xcb_flush(conn_);
        }
    }

    void on_selection(const xcb_selection_notify_event_t& s) {
        // Notifications for other selections, or with no drop pending, are ignored.
        if (s.selection != selection_ || !dropping_) return;
        std::string list;
        if (s.property != XCB_NONE) {
            // Reads up to 1 << 18 32-bit units (1 MiB) and deletes the property afterwards; a
            // failed conversion, with property NONE, leaves the list empty.
            Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
                conn_, xcb_get_property(conn_, 1, proxy_, s.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 18),
                nullptr));
            if (r && r->format == 8)
                list.assign(static_cast<const char*>(xcb_get_property_value(r.p)),
                            std::size_t(xcb_get_property_value_length(r.p)));
        }
        std::vector<std::string> paths = paths_of_uri_list(list);
        // The files land at the last position the hover recorded.
        DragHover last = hover();
        // Success and the copy action are reported only when at least one path came out, so an
        // unusable list finishes as refused.
        send(dropping_, finished_, paths.empty() ? 0 : 1, paths.empty() ? 0 : action_copy_, 0, 0);
        dropping_ = XCB_NONE;
        source_ = XCB_NONE;
        if (!paths.empty()) {
            std::lock_guard lock(mutex_);
            drops_.push_back({std::move(paths), last.x, last.y});
        }
        set_hover({});
        // This extra wake covers a drop whose hover was already clear, when set_hover would not
        // wake.
        wake_();
    }

    xcb_connection_t* conn_;
    xcb_window_t root_, target_;
    std::function<void()> wake_;
    xcb_window_t proxy_ = XCB_NONE;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    xcb_atom_t aware_{}, proxy_prop_{}, enter_{}, position_{}, status_{}, leave_{}, drop_{}, finished_{},
        selection_{}, type_list_{}, action_copy_{}, uri_list_{}, landing_{};
    // Watcher thread only.
    xcb_window_t source_ = XCB_NONE, dropping_ = XCB_NONE;
    bool accept_ = false;
    // Guards hover_ and drops_, which the watcher thread writes and the caller's thread reads.
    mutable std::mutex mutex_;
    DragHover hover_;
    std::vector<DroppedFiles> drops_;
};

}  // namespace

std::unique_ptr<DragWatch> DragWatch::start(unsigned long window, std::function<void()> wake) {
    // A zero window id leaves nothing to watch.
    if (!window) return nullptr;
    int screen_number = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // Walks to the screen that xcb_connect chose, and gives up when the number lies beyond the
    // screen list.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(conn);
        return nullptr;
    }
    auto watch = std::make_unique<XDragWatch>(conn, it.data->root, xcb_window_t(window), std::move(wake));
    // On failure the unique_ptr destroys the watch, which closes the pipe and disconnects; no
    // thread was started, so nothing is joined.
    if (!watch->begin()) return nullptr;
    return watch;
}

}  // namespace platform
