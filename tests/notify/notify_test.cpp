/*
 * Tests the note id format, markup escaping and title trimming, and then notify::Notifier against
 * FakeDesktop: a private dbus-daemon whose notification server runs on its own GLib thread,
 * records each Notify call and can send ActionInvoked. The Notifier delivers notes in the
 * background, so the tests poll with eventually(). Clicks come back through take_clicks as tab ids
 * and move the repaint's next frame earlier. Without a bus, each note goes to the fallback
 * callback.
 */
#include <gtest/gtest.h>

#include "support/eventually.h"

#include <gio/gio.h>

#include <chrono>
#include <thread>

#include "gui/repaint.h"
#include "notify/notify.h"
#include "support/screenshot_runner.h"

using testing_support::eventually;

TEST(NoteIds, TabIdIsTheSecondPiece) {
    // The id is "qm-", the tab, "-" and the second number.
    EXPECT_EQ(notify::note_id(42, 1700000000000), "qm-42-1700000000000");
    // The tab is read from the piece after "qm-" up to the next "-". A single leading + is
    // accepted, and the last piece may be missing. Letters, an empty piece, a space, a double plus
    // or a value above 18446744073709551615, the largest 64-bit value, give none.
    struct Case {
        const char* id;
        std::optional<std::uint64_t> tab;
    } cases[] = {
        {"qm-42-1", 42},
        {"qm-+42-1", 42},
        {"qm-42", 42},
        {"qm-x-1", std::nullopt},
        {"qm--1", std::nullopt},
        {"qm-18446744073709551616-1", std::nullopt},
        {"qm-18446744073709551615-1", 18446744073709551615ull},
        {"qm", std::nullopt},
        {"qm-4 2-1", std::nullopt},
        {"qm-++4-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(notify::tab_of_id(c.id), c.tab) << c.id;
}

// <, > and & are escaped, so the server shows a body exactly as typed.
TEST(NoteIds, BodiesShowAsTyped) { EXPECT_EQ(notify::escape_markup("<b>a & b</b>"), "&lt;b&gt;a &amp; b&lt;/b&gt;"); }

namespace {

// The fields of one Notify call as the fake server received them.
struct Received {
    std::string app, icon, summary, body, desktop_entry;
};

// A private session bus with a small notification server on it, standing in for the desktop's.
class FakeDesktop {
public:
    // The daemon forks and prints its address on the first line of output and its pid on the
    // second. The environment variable then points the Notifier at this bus, and the constructor
    // blocks until the server thread has registered its object and asked for the name.
    FakeDesktop() {
        auto r = testing_support::run_program("/usr/bin/dbus-daemon",
                                              {"--session", "--fork", "--print-address=1", "--print-pid=1"}, {}, 10);
        std::string out = r.out;
        address_ = out.substr(0, out.find('\n'));
        pid_ = std::stoi(out.substr(out.find('\n') + 1));
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        context_ = g_main_context_new();
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        ready_cv_.wait(lock, [&] { return ready_; });
    }
    // The loop is quit from its own context before the join, which would otherwise wait forever.
    // The daemon is killed and the bus variable removed, so later tests do not find it.
    ~FakeDesktop() {
        g_main_context_invoke(
            context_,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        kill(pid_, SIGTERM);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // A copy taken under the lock, since the server thread appends while tests read.
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Sends ActionInvoked with the note id and the "default" action from the server thread. The
    // Click is allocated on the heap because the callback may run after click returns; the
    // callback deletes it.
    void click(guint32 id) {
        struct Click {
            FakeDesktop* self;
            guint32 id;
        };
        g_main_context_invoke(
            context_,
            [](gpointer p) {
                auto* c = static_cast<Click*>(p);
                g_dbus_connection_emit_signal(c->self->bus_, nullptr, "/org/freedesktop/Notifications",
                                              "org.freedesktop.Notifications", "ActionInvoked",
                                              g_variant_new("(us)", c->id, "default"), nullptr);
                delete c;
                return G_SOURCE_REMOVE;
            },
            new Click{this, id});
    }

private:
    // Runs on the server thread. The pushed context makes the connection dispatch on this loop. It
    // connects as a client of the private bus, serves the Notify method, asks for the
    // notifications name and then runs until the destructor quits the loop.
    void run() {
        g_main_context_push_thread_default(context_);
        loop_ = g_main_loop_new(context_, FALSE);
        bus_ =
            g_dbus_connection_new_for_address_sync(address_.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
        // Only Notify is declared: eight arguments in and the id out.
        static const char* xml =
            "<node><interface name='org.freedesktop.Notifications'>"
            "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
            "<arg type='u' direction='out'/></method></interface></node>";
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
               GDBusMethodInvocation* inv, gpointer data) {
                auto* self = static_cast<FakeDesktop*>(data);
                const gchar *app, *icon, *summary, *body;
                guint32 replaces;
                GVariant* hints = nullptr;
                // &s borrows the strings for the length of this call, @ keeps hints as a
                // referenced value, and the two nullptrs skip the actions list and the last
                // integer.
                g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, nullptr,
                              &hints, nullptr);
                const gchar* entry = "";
                // entry stays empty when the hint is missing.
                g_variant_lookup(hints, "desktop-entry", "&s", &entry);
                {
                    std::lock_guard lock(self->mutex_);
                    self->received_.push_back({app, icon, summary, body, entry});
                }
                g_variant_unref(hints);
                // Ids start at 101, so the first note gets 101 and the second 102.
                g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", guint32(self->received_.size() + 100)));
            },
            nullptr,
            nullptr,
            {}};
        g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        GVariant* r =
            g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        // The reply to RequestName is released without being checked.
        if (r) g_variant_unref(r);
        {
            std::lock_guard lock(mutex_);
            // ready_ is set under the lock that the constructor waits on, and only then notified,
            // so the wake-up cannot be missed.
            ready_ = true;
        }
        ready_cv_.notify_all();
        g_main_loop_run(loop_);
        g_object_unref(bus_);
        g_dbus_node_info_unref(info);
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context_);
    }

    std::string address_;
    int pid_ = 0;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_cv_;
    bool ready_ = false;
    std::vector<Received> received_;
};

}  // namespace

TEST(Notifier, ClickOnANoteComesBackAsItsTab) {
    FakeDesktop desktop;
    std::vector<std::string> fell_back;
    // The callback takes a title and one more text; here it only records titles, and none should
    // arrive while a server answers.
    notify::Notifier notifier([&](const std::string& t, const std::string&) { fell_back.push_back(t); });
    auto repaint = std::make_shared<gui::Repaint>();
    // The angle brackets in the body are escaped and the quotes are left alone; the summary
    // arrives as sent.
    notifier.send(repaint, "Your move", "my-site · <fix> \"tests\"", 42);
    notifier.send(repaint, "Done", "second", 7);
    ASSERT_TRUE(eventually([&] { return desktop.received().size() == 2; }));
    EXPECT_EQ(desktop.received()[0].summary, "Your move");
    EXPECT_EQ(desktop.received()[0].body, "my-site · &lt;fix&gt; \"tests\"");

    // The time of the next frame before any click; a click must bring it earlier.
    auto wake = repaint->next_frame();
    desktop.click(102);  // the second note, then the first
    desktop.click(101);
    std::vector<std::uint64_t> clicks;
    // take_clicks hands over what has arrived so far, so the results are gathered across polls.
    ASSERT_TRUE(eventually([&] {
        auto more = notifier.take_clicks();
        clicks.insert(clicks.end(), more.begin(), more.end());
        return clicks.size() == 2;
    }));
    // Id 102 belongs to tab 7 and 101 to tab 42, in the order the clicks were made.
    EXPECT_EQ(clicks, (std::vector<std::uint64_t>{7, 42}));
    EXPECT_LT(repaint->next_frame(), wake);  // the window was woken to take the click
    EXPECT_TRUE(fell_back.empty());
    EXPECT_FALSE(notifier.refused());
}

TEST(Notifier, NotesCarryTheProgramsIconAndDoNotRepeatItsName) {
    FakeDesktop desktop;
    notify::Notifier notifier;
    // A null repaint is allowed here.
    notifier.send(nullptr, "Quillmesh · my-site", "Claude 1 is ready", 3);
    ASSERT_TRUE(eventually([&] { return desktop.received().size() == 1; }));
    auto note = desktop.received()[0];
    EXPECT_EQ(note.app, "Quillmesh");
    EXPECT_EQ(note.icon, "quillmesh");
    EXPECT_EQ(note.desktop_entry, "quillmesh");
    // The name is sent as the app, icon and desktop-entry hint, and the "Quillmesh · " prefix is
    // taken off the summary.
    EXPECT_EQ(note.summary, "my-site");
}

TEST(NoteTitles, TheProgramsNameIsNotRepeated) {
    // The prefix is removed only once, only when followed by the separator, and only when
    // something is left after it.
    const std::pair<const char*, const char*> cases[] = {
        {"Quillmesh · my-site", "my-site"},
        {"Quillmesh · Quillmesh · x", "Quillmesh · x"},  // a project of that name keeps it
        {"Quillmesh · ", "Quillmesh · "},                  // nothing would be left
        {"Quillmeshy · a", "Quillmeshy · a"},
        {"Your move", "Your move"},
    };
    for (auto [title, shown] : cases) EXPECT_EQ(notify::shown_title(title), shown) << title;
}

TEST(Notifier, NoServerFallsBackForTheRestOfTheRun) {
    // No bus answers at this path, so both notes must go to the fallback and refused() must stay
    // true.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    std::vector<std::string> fell_back;
    // The callback may run on another thread, so the list is guarded by a lock.
    std::mutex m;
    notify::Notifier notifier([&](const std::string& t, const std::string&) {
        std::lock_guard lock(m);
        fell_back.push_back(t);
    });
    notifier.send(nullptr, "one", "", 1);
    notifier.send(nullptr, "two", "", 2);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(m);
        return fell_back.size() == 2;
    }));
    EXPECT_TRUE(notifier.refused());
    // Removed so that later tests do not inherit the broken address.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
