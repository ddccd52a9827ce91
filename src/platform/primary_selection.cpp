#include "platform/primary_selection.h"

#include <fcntl.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// One request for the selection's text over a connection of its own.
class SelectionRequest {
public:
    SelectionRequest(xcb_connection_t* conn, Clock::time_point deadline) : conn_(conn), deadline_(deadline) {}

    std::string run() {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
        if (!screen.rem) return {};
        utf8_ = atom("UTF8_STRING");
        incr_ = atom("INCR");
        landing_ = atom("QUILLMESH_PRIMARY");
        if (!utf8_ || !incr_ || !landing_) return {};
        window_ = xcb_generate_id(conn_);
        // Property changes tell when the next part of a large (INCR) transfer is there.
        std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        for (xcb_atom_t target : {utf8_, xcb_atom_t(XCB_ATOM_STRING)}) {
            xcb_convert_selection(conn_, window_, XCB_ATOM_PRIMARY, target, landing_, XCB_CURRENT_TIME);
            xcb_flush(conn_);
            auto notify = wait_for(XCB_SELECTION_NOTIFY);
            if (!notify) return {};  // no answer in time
            auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(notify.get());
            if (n->property == XCB_NONE) continue;  // refused this target: try the next
            std::string text = take_property(target);
            return target == XCB_ATOM_STRING ? latin1_to_utf8(text) : text;
        }
        return {};
    }

private:
    xcb_atom_t atom(const char* name) {
        Owned<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The next event of a kind (others are dropped); none once the time is up or the display went.
    Owned<xcb_generic_event_t> wait_for(std::uint8_t kind) {
        pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        for (;;) {
            while (Owned<xcb_generic_event_t> e{xcb_poll_for_event(conn_)})
                if ((e->response_type & 0x7f) == kind) return e;
            if (xcb_connection_has_error(conn_)) return nullptr;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
            if (left <= 0) return nullptr;
            poll(&fd, 1, int(left) + 1);
        }
    }

    // Reads and deletes the landing property; a new value of it is the owner's next part.
    Owned<xcb_get_property_reply_t> read_landing() {
        return Owned<xcb_get_property_reply_t>(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 1, window_, landing_, XCB_GET_PROPERTY_TYPE_ANY, 0, kSelectionCap / 4),
            nullptr));
    }

    static void append(std::string& out, const xcb_get_property_reply_t& r) {
        auto* bytes = static_cast<const char*>(xcb_get_property_value(&r));
        int length = xcb_get_property_value_length(&r);
        if (r.format == 8 && length > 0)
            out.append(bytes, std::min(std::size_t(length), kSelectionCap - std::min(out.size(), kSelectionCap)));
    }

    std::string take_property(xcb_atom_t target) {
        auto r = read_landing();
        if (!r) return {};
        std::string out;
        if (r->type != incr_) {
            if (r->type == target) append(out, *r);
            return out;
        }
        // Large text comes in parts: each is put on the property, and deleting it asks for the
        // next one, until an empty part ends it. Deleting it above started the transfer.
        for (;;) {
            Owned<xcb_generic_event_t> e = wait_for(XCB_PROPERTY_NOTIFY);
            if (!e) return out;
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
            if (p->atom != landing_ || p->state != XCB_PROPERTY_NEW_VALUE) continue;
            auto part = read_landing();
            if (!part || xcb_get_property_value_length(part.get()) == 0) return out;
            if (part->type == target) append(out, *part);
        }
    }

    static std::string latin1_to_utf8(const std::string& in) {
        std::string out;
        for (unsigned char c : in) {
            if (c < 0x80) {
                out += char(c);
            } else {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    xcb_connection_t* conn_;
    Clock::time_point deadline_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE, landing_ = XCB_ATOM_NONE;
};

}  // namespace

std::string primary_selection_text(std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    std::string text;
    if (!xcb_connection_has_error(conn)) {
        fcntl(xcb_get_file_descriptor(conn), F_SETFD, FD_CLOEXEC);
        text = SelectionRequest(conn, deadline).run();
    }
    xcb_disconnect(conn);
    return text;
}

void read_primary_selection(std::function<void(std::string)> done) {
    // Owns everything it touches; a program that quits meanwhile just ends it.
    std::thread([done = std::move(done)] { done(primary_selection_text()); }).detach();
}

}  // namespace platform
