/*
 * Shows desktop notifications over the session D-Bus and reports which tab's note was clicked.
 * Notifier runs a private GLib main context on its own thread. send hands a Request to that
 * context, post calls Notify there, on_reply records the server's id against the note id, and
 * on_signal turns an ActionInvoked for a recorded id into a queued tab id for take_clicks. The id
 * map, the click queue and the repaint handle are shared with the UI thread under one mutex. When
 * the bus is missing or a Notify call fails, the notifier is marked refused, and that note and
 * every later one go to the fallback.
 */
#include "notify/notify.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <thread>
#include <utility>

#include "gui/repaint.h"
#include "process/runner.h"

namespace notify {

// Example: tab 42 at 1234 ms gives "qm-42-1234", and tab_of_id reads the 42 back.
std::string note_id(std::uint64_t tab_id, std::uint64_t now_ms) {
    return "qm-" + std::to_string(tab_id) + "-" + std::to_string(now_ms);
}

// Takes the text between the first and second '-' and allows one leading '+'. It gives none for an
// id without a '-', for an empty or non-digit piece, or for a value above the largest uint64_t.
std::optional<std::uint64_t> tab_of_id(std::string_view id) {
    std::size_t a = id.find('-');
    if (a == std::string_view::npos) return std::nullopt;
    std::string_view piece = id.substr(a + 1);
    piece = piece.substr(0, piece.find('-'));
    if (!piece.empty() && piece[0] == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned d = unsigned(c - '0');
        // Checked before multiplying: n * 10 + d fits only while n <= (max - d) / 10.
        if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

// Drops a leading app name followed by " · " only when more text follows, so a title that is just
// that prefix is kept whole.
std::string shown_title(std::string_view title) {
    constexpr std::string_view kSeparator = " · ";
    if (title.size() > kAppName.size() + kSeparator.size() && title.substr(0, kAppName.size()) == kAppName &&
        title.substr(kAppName.size(), kSeparator.size()) == kSeparator)
        title.remove_prefix(kAppName.size() + kSeparator.size());
    return std::string(title);
}

// Only &, < and > are escaped, since the notification body may be read as markup; quotes pass
// through unchanged.
std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {
// A clock set before the epoch gives 0 rather than a wrapped, huge number.
std::uint64_t now_ms() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return ms < 0 ? 0 : std::uint64_t(ms);
}
}  // namespace

// The GLib context and loop are created along with this state and freed by the Notifier's
// destructor once the thread has stopped.
struct Notifier::Impl {
    Fallback fallback;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::thread thread;
    GDBusConnection* bus = nullptr;  // bus thread only
    bool bus_tried = false;          // bus thread only
    guint subscription = 0;
    // Read from any thread through refused(); once set, nothing clears it.
    std::atomic<bool> refused{false};

    std::mutex mutex;  // guards what follows
    std::vector<std::uint64_t> clicked;
    std::map<guint32, std::string> ids;  // server id -> our note id
    std::shared_ptr<gui::Repaint> repaint;

    // One note on its way to the bus thread; it is passed through GLib's void pointers, and each
    // callback takes ownership back in a unique_ptr.
    struct Request {
        Impl* impl;
        std::string title, body, id;
    };

    void refuse(const std::string& title, const std::string& body) {
        refused = true;
        if (fallback) fallback(title, body);
    }

    // Receives every signal of the notifications interface on the bus thread, including those for
    // other programs' notes. NotificationClosed drops the id so the map does not grow, and
    // ActionInvoked with any action name counts as a click, but only for ids this process
    // recorded.
    static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                          GVariant* params, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (g_strcmp0(signal, "ActionInvoked") != 0) {
            if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
                guint32 id, reason;
                g_variant_get(params, "(uu)", &id, &reason);
                std::lock_guard lock(self->mutex);
                self->ids.erase(id);
            }
            return;
        }
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) return;
        guint32 id;
        const gchar* action;
        g_variant_get(params, "(u&s)", &id, &action);
        std::shared_ptr<gui::Repaint> repaint;
        {
            std::lock_guard lock(self->mutex);
            auto it = self->ids.find(id);
            if (it == self->ids.end()) return;
            if (auto tab = tab_of_id(it->second)) self->clicked.push_back(*tab);
            repaint = self->repaint;
        }
        // Requested after the lock is released, so the repaint call never runs under the
        // notifier's mutex.
        if (repaint) repaint->request();
    }

    // Asks for the session bus only once, and later calls report that first result, so a missing
    // bus is not retried. Because the subscription is made on the bus thread, its signal callbacks
    // are delivered on this context.
    bool connect() {
        if (bus_tried) return bus != nullptr;
        bus_tried = true;
        GError* error = nullptr;
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (error) g_error_free(error);
        if (!bus) return false;
        subscription = g_dbus_connection_signal_subscribe(bus, nullptr, "org.freedesktop.Notifications", nullptr,
                                                          "/org/freedesktop/Notifications", nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
        return true;
    }

    // A failure or timeout refuses this note and turns later ones to the fallback; on success the
    // server's id is mapped to the note id so that a click can be traced back.
    static void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Request> req(static_cast<Request*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            if (error) g_error_free(error);
            req->impl->refuse(req->title, req->body);
            return;
        }
        guint32 id = 0;
        if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(u)"))) g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        std::lock_guard lock(req->impl->mutex);
        req->impl->ids[id] = req->id;
    }

    // Reached through g_main_context_invoke on the bus thread; returning G_SOURCE_REMOVE makes it
    // run once for each note.
    static gboolean post(gpointer data) {
        std::unique_ptr<Request> req(static_cast<Request*>(data));
        Impl* self = req->impl;
        if (self->refused || !self->connect()) {
            self->refuse(req->title, req->body);
            return G_SOURCE_REMOVE;
        }
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // "default" is the action that servers invoke when the note itself is clicked; "Show" is
        // its label.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "Show");
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "x-quillmesh-id", g_variant_new_string(req->id.c_str()));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(std::string(kIconName).c_str()));
        std::string body = escape_markup(req->body);
        std::string app(kAppName), icon(kIconName);
        // A replaces id of 0 asks for a new note, and an expiry of -1 leaves the timeout to the
        // server.
        GVariant* params = g_variant_new("(susssasa{sv}i)", app.c_str(), guint32(0), icon.c_str(), req->title.c_str(),
                                         body.c_str(), &actions, &hints, gint32(-1));
        // Waits at most 5000 ms for the reply; ownership of the request passes to on_reply through
        // the released pointer.
        g_dbus_connection_call(self->bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "Notify", params, G_VARIANT_TYPE("(u)"),
                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_reply, req.release());
        return G_SOURCE_REMOVE;
    }
};

// The thread makes the context its thread default, so the bus call, its async replies and the
// signals all run on it; after the loop stops, the thread unsubscribes and drops the bus on that
// same thread.
Notifier::Notifier(Fallback fallback) : impl_(std::make_unique<Impl>()) {
    impl_->fallback = std::move(fallback);
    impl_->thread = std::thread([impl = impl_.get()] {
        g_main_context_push_thread_default(impl->context);
        g_main_loop_run(impl->loop);
        if (impl->bus) {
            if (impl->subscription) g_dbus_connection_signal_unsubscribe(impl->bus, impl->subscription);
            g_object_unref(impl->bus);
        }
        g_main_context_pop_thread_default(impl->context);
    });
}

Notifier::~Notifier() {
    // Quit from inside the loop: a quit sent before the thread reached g_main_loop_run would be
    // lost, and the join would wait for ever.
    g_main_context_invoke(
        impl_->context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        impl_->loop);
    impl_->thread.join();
    // Freed only after the join, because the thread uses both until it returns.
    g_main_loop_unref(impl_->loop);
    g_main_context_unref(impl_->context);
}

// Only the first send's repaint handle is kept, and later ones are ignored. The title is trimmed
// and the note id stamped on the caller's thread before the request is handed over.
void Notifier::send(std::shared_ptr<gui::Repaint> repaint, const std::string& title, const std::string& body,
                    std::uint64_t tab_id) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->repaint) impl_->repaint = std::move(repaint);
    }
    auto* req = new Impl::Request{impl_.get(), shown_title(title), body, note_id(tab_id, now_ms())};
    g_main_context_invoke(impl_->context, Impl::post, req);
}

// Returns and clears the queued tab ids; a tab clicked twice appears twice.
std::vector<std::uint64_t> Notifier::take_clicks() {
    std::lock_guard lock(impl_->mutex);
    return std::exchange(impl_->clicked, {});
}

bool Notifier::refused() const { return impl_->refused; }

}  // namespace notify

namespace notify {

// Built on the first call, which also starts its thread; the fallback runs notify-send detached,
// with the same app name and icon and the body escaped just as for the bus.
Notifier& notifier() {
    // Without a notification server on the bus, `notify-send` may still reach one some other way.
    static Notifier instance([](const std::string& title, const std::string& body) {
        process::Command command;
        command.argv = {"notify-send", "--app-name=" + std::string(kAppName), "--icon=" + std::string(kIconName), "--",
                        title, escape_markup(body)};
        process::start_detached(command);
    });
    return instance;
}

namespace {
// The notifier, with its bus and its libraries, starts with the first note: a frame that only
// looks for clicks before then finds none.
std::atomic<bool> noted{false};
}  // namespace

void send(std::shared_ptr<gui::Repaint> repaint, const std::string& title, const std::string& body,
          std::uint64_t tab_id) {
    notifier().send(std::move(repaint), title, body, tab_id);
    // Set only after a send, so take_clicks never builds the notifier, or starts its thread, just
    // to find the queue empty.
    noted = true;
}

std::vector<std::uint64_t> take_clicks() {
    if (!noted) return {};
    return notifier().take_clicks();
}

}  // namespace notify
