// The GLFW + OpenGL 3 shell. GLFW callbacks only record events; the loop turns them into one
// FrameInput per frame, so the program sees every event in order and can consume it.
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "gui/fonts.h"
#include "gui/glyph_cache.h"
#include "gui/quit_signals.h"
#include "gui/shell.h"
#include "gui/x11_window.h"
#include "platform/drag_watch.h"
#include "platform/paths.h"
#include "platform/primary_selection.h"
#include "platform/window_geometry.h"
#include "utf8_text/utf8_text.h"

namespace gui {

namespace {

std::string g_glfw_error;

void on_glfw_error(int, const char* description) { g_glfw_error = description ? description : "unknown error"; }

bool g_glfw_open = false;

bool open_glfw() {
    if (g_glfw_open) return true;
    glfwSetErrorCallback(on_glfw_error);
    g_glfw_open = glfwInit() == GLFW_TRUE;
    return g_glfw_open;
}

void close_glfw() {
    glfwTerminate();
    g_glfw_open = false;
}

Modifiers modifiers_of(int mods) {
    Modifiers m;
    m.shift = mods & GLFW_MOD_SHIFT;
    m.ctrl = mods & GLFW_MOD_CONTROL;
    m.alt = mods & GLFW_MOD_ALT;
    m.super = mods & GLFW_MOD_SUPER;
    return m;
}

class GlfwWindow final : public Window {
public:
    GLFWwindow* handle = nullptr;
    std::vector<Event> pending;
    Modifiers mods;  // as of the last key event; GLFW reports none with text
    float cursor_x = 0, cursor_y = 0;
    std::function<void(WindowImage)> screenshot_callback;
    bool close_wanted = false;
    bool redraw = false;
    bool close_cancelled = false;

    void screenshot(std::function<void(WindowImage)> done) override { screenshot_callback = std::move(done); }
    void close() override { close_wanted = true; }
    void cancel_close() override { close_cancelled = true; }
    void show() override { glfwShowWindow(handle); }
    void restore() override { glfwRestoreWindow(handle); }
    void focus() override { glfwFocusWindow(handle); }
    void minimize() override { glfwIconifyWindow(handle); }
    // Kept from focus events: asking the server is a round trip, and the housekeeping asks
    // twice a second.
    mutable std::optional<bool> has_focus;
    bool focused() const override {
        if (!has_focus) has_focus = glfwGetWindowAttrib(handle, GLFW_FOCUSED) != 0;
        return *has_focus;
    }
    // Kept from iconify events as well, and told to the repaint, which draws no animation then.
    mutable std::optional<bool> iconified;
    Repaint* repaint = nullptr;
    bool minimized() const override {
        if (!iconified) iconified = glfwGetWindowAttrib(handle, GLFW_ICONIFIED) != 0;
        return *iconified;
    }
    std::string clipboard_text() override {
        const char* text = glfwGetClipboardString(handle);
        return text ? text : "";
    }
    void set_clipboard_text(const std::string& text) override { glfwSetClipboardString(handle, text.c_str()); }
    void set_primary_text(const std::string& text) override { set_x11_primary_text(text); }
    void primary_text(std::function<void(std::string)> done) override {
        platform::read_primary_selection(std::move(done));
    }
};

// Wakes the loop for other threads without making them wait: posting the empty event takes the
// display connection, which the loop holds while it draws, so a thread of its own posts it.
class LoopWaker {
public:
    LoopWaker()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              for (;;) {
                  wanted_.wait(lock, [&] { return wake_ || stop_; });
                  if (stop_) return;
                  wake_ = false;
                  lock.unlock();
                  glfwPostEmptyEvent();
                  lock.lock();
              }
          }) {}
    ~LoopWaker() { stop(); }
    // Before the display goes; later wakes do nothing.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wanted_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    void wake() {
        {
            std::lock_guard lock(mutex_);
            wake_ = true;
        }
        wanted_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable wanted_;
    bool wake_ = false, stop_ = false;
    std::thread thread_;
};

GlfwWindow* self(GLFWwindow* w) { return static_cast<GlfwWindow*>(glfwGetWindowUserPointer(w)); }

void install_callbacks(GLFWwindow* w) {
    glfwSetKeyCallback(w, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
        auto* s = self(w);
        char32_t logical = 0;
        if (const char* name = glfwGetKeyName(key, scancode); name && name[0] && !name[1]) logical = char32_t(name[0]);
        Event e = Event::key_event(key, action != GLFW_RELEASE, modifiers_of(mods), logical, action == GLFW_REPEAT);
        e.key.scancode = scancode;
        s->mods = modifiers_after(e);
        s->pending.push_back(std::move(e));
    });
    // GLFW's plain character callback leaves out what is typed with Alt; this one has it, with
    // the modifiers: text typed with Alt is the terminal's Meta. AltGr is no Alt here (X's Mod5).
    glfwSetCharModsCallback(w, [](GLFWwindow* w, unsigned int codepoint, int mods) {
        auto* s = self(w);
        // X11 still types the letter of a Super or Ctrl combination: it is a key, not text.
        if (s->mods.super || (mods & (GLFW_MOD_CONTROL | GLFW_MOD_SUPER))) return;
        std::string text;
        utf8_text::append(text, char32_t(codepoint));
        s->pending.push_back(Event::text_event(std::move(text), modifiers_of(mods)));
    });
    glfwSetCursorPosCallback(w, [](GLFWwindow* w, double x, double y) {
        auto* s = self(w);
        s->cursor_x = float(x);
        s->cursor_y = float(y);
        s->pending.push_back(Event::pointer_moved(float(x), float(y)));
    });
    glfwSetCursorEnterCallback(w, [](GLFWwindow* w, int entered) {
        if (!entered) self(w)->pending.push_back(Event::pointer_moved(-FLT_MAX, -FLT_MAX));
    });
    glfwSetMouseButtonCallback(w, [](GLFWwindow* w, int button, int action, int mods) {
        auto* s = self(w);
        if (button < 0 || button > 2) return;
        s->pending.push_back(Event::pointer_button(PointerButton(button), action == GLFW_PRESS, s->cursor_x,
                                                   s->cursor_y, modifiers_of(mods)));
    });
    glfwSetScrollCallback(w, [](GLFWwindow* w, double dx, double dy) {
        auto* s = self(w);
        s->pending.push_back(Event::scroll(float(dx), float(dy), s->mods));
    });
    glfwSetDropCallback(w, [](GLFWwindow* w, int count, const char** paths) {
        auto* s = self(w);
        std::vector<std::string> list(paths, paths + count);
        s->pending.push_back(Event::drop(std::move(list), s->cursor_x, s->cursor_y));
    });
    glfwSetWindowFocusCallback(w, [](GLFWwindow* w, int focused) {
        self(w)->has_focus = focused != 0;
        Event e;
        e.kind = EventKind::WindowFocus;
        e.pressed = focused != 0;
        self(w)->pending.push_back(std::move(e));
    });
    glfwSetWindowIconifyCallback(w, [](GLFWwindow* w, int iconified) {
        auto* s = self(w);
        s->iconified = iconified != 0;
        if (s->repaint) s->repaint->set_shown(!iconified);
    });
    glfwSetWindowCloseCallback(w, [](GLFWwindow* w) {
        // Decided by the app on the next frame.
        glfwSetWindowShouldClose(w, GLFW_FALSE);
        self(w)->close_wanted = true;
    });
    // The window was uncovered or resized: its contents must be drawn again.
    glfwSetWindowRefreshCallback(w, [](GLFWwindow* w) { self(w)->redraw = true; });
}

// New glyphs reach the GPU as the rows of the atlas they were put in.
void upload_font_rows(int y0, int y1) {
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!atlas->TexID || !atlas->TexPixelsRGBA32 || y1 <= y0) return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(atlas->TexID)));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, atlas->TexWidth, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                    atlas->TexPixelsRGBA32 + std::size_t(y0) * atlas->TexWidth);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

std::optional<platform::WindowGeometry> kept_geometry(const WindowOptions& options) {
    if (!options.keep_geometry || options.geometry_file.empty()) return std::nullopt;
    return platform::load_geometry(options.geometry_file);
}

}  // namespace

WindowSize opening_size(const WindowOptions& options) {
    const std::optional<platform::WindowGeometry> geometry = kept_geometry(options);
    if (!geometry) return {options.width, options.height};
    return {std::max(geometry->width, options.min_width), std::max(geometry->height, options.min_height)};
}

void open_display_early() {
    // Xlib keeps the parsed compose table in a cache only where it is told to (and never for
    // root); the parse costs each start ~10 ms. Only for this connection: the tabs' programs
    // must not inherit the setting.
    bool told = false;
    if (!std::getenv("XCOMPOSECACHE"))
        if (auto cache = platform::user_cache_home()) {
            std::error_code ec;
            auto dir = *cache / "Quillmesh" / "compose";
            std::filesystem::create_directories(dir, ec);
            told = !ec && ::chmod(dir.c_str(), 0700) == 0 && ::setenv("XCOMPOSECACHE", dir.c_str(), 1) == 0;
        }
    open_glfw();
    if (told) ::unsetenv("XCOMPOSECACHE");
}

ShellResult run_shell(const WindowOptions& options, const Creator& creator) {
    // Taken from here on, so that one sent while the window opens ends the program before its
    // first frame; one caught before is taken at once.
    auto quit_signal = QuitWatch::start();
    if (!open_glfw())
        return {1, "Quillmesh could not open its window: no graphical display is available (" + g_glfw_error +
                       "). Set DISPLAY, or take a screenshot under Xvfb with --screenshot."};

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, options.take_focus ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, options.take_focus ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_name.c_str());

    const std::optional<platform::WindowGeometry> geometry = kept_geometry(options);
    const auto [width, height] = opening_size(options);

    GlfwWindow window;
    // EGL first: on Mesa it opens the context and shows the first frame much sooner than GLX.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    window.handle = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
    if (!window.handle) {
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
        window.handle = glfwCreateWindow(width, height, options.title.c_str(), nullptr, nullptr);
    }
    if (!window.handle) {
        std::string error = g_glfw_error;
        close_glfw();
        return {1, "Quillmesh could not open its window: OpenGL 3.3 is not available (" + error + ")."};
    }
    GLFWwindow* w = window.handle;
    glfwSetWindowUserPointer(w, &window);
    glfwSetWindowSizeLimits(w, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (geometry) glfwSetWindowPos(w, geometry->x, geometry->y);
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);
    install_callbacks(w);
    glfwShowWindow(w);
    if (options.take_focus) glfwFocusWindow(w);

    IMGUI_CHECKVERSION();
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "quillmesh_glfw";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;  // Tab and arrows belong to the widgets
    install_key_map(io);
    io.ClipboardUserData = &window;
    io.GetClipboardTextFn = [](void* user) -> const char* {
        return glfwGetClipboardString(static_cast<GlfwWindow*>(user)->handle);
    };
    io.SetClipboardTextFn = [](void* user, const char* text) {
        glfwSetClipboardString(static_cast<GlfwWindow*>(user)->handle, text);
    };
    ImGui_ImplOpenGL3_Init("#version 330");

    auto repaint = std::make_shared<Repaint>();
    window.repaint = repaint.get();
    // Shared with the wake function, which a thread may still hold after the window went.
    auto waker = std::make_shared<LoopWaker>();
    repaint->set_waker([waker] { waker->wake(); });
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor); mode && mode->refreshRate > 0)
            repaint->set_refresh(std::chrono::microseconds(1'000'000 / mode->refreshRate));
    // Glyphs are made on a thread from here on; the frame that needs them is drawn when they are in.
    GlyphCache::of_current().run_in_background([repaint] { repaint->request(); });
    // Dragged files: where they hover, and their drop, from the X drag-and-drop messages. Watched
    // from the first frame on: its own connection and a dozen round trips would delay it.
    std::unique_ptr<platform::DragWatch> drag_watch;
    CreationContext cc{ctx, &window, repaint};
    std::unique_ptr<App> app = creator(cc);

    quit_signal->attach(repaint);

    GLFWcursor* cursors[ImGuiMouseCursor_COUNT] = {};
    cursors[ImGuiMouseCursor_Arrow] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    cursors[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    cursors[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    cursors[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    cursors[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
    ImGuiMouseCursor shown_cursor = ImGuiMouseCursor_Arrow;

    // For benchmarks: one line per drawn frame, the steady-clock times in ms when it was on screen
    // (after the swap) and when it started (what arrived before that is in it).
    std::FILE* frame_log = nullptr;
    if (const char* path = std::getenv("QUILLMESH_FRAME_LOG"); path && *path) frame_log = std::fopen(path, "we");

    // The icon is a large property to send: not before the first frame, and without drawing one
    // while it is still being made.
    std::shared_future<WindowIcon> icon = options.icon;
    auto set_icon_when_ready = [&] {
        if (!icon.valid()) return;
        if (icon.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            repaint->wake_after(50);
            return;
        }
        const WindowIcon& image = icon.get();
        if (!image.rgba.empty()) {
            GLFWimage pixels{image.size, image.size, const_cast<unsigned char*>(image.rgba.data())};
            glfwSetWindowIcon(w, 1, &pixels);
        }
        icon = {};
    };
    // Keys the app took between frames: their releases are of no use to a frame either (ImGui
    // never saw them pressed), and would only draw one.
    std::vector<int> taken_keys;
    auto keys_between_frames = [&] {
        if (window.pending.empty()) return;
        FrameInput early;
        early.events = std::move(window.pending);
        window.pending.clear();
        app->keys_between_frames(ctx, early);
        for (Event& e : early.events) {
            const bool key = e.kind == EventKind::Key;
            auto taken = std::find(taken_keys.begin(), taken_keys.end(), e.key.code);
            if (key && e.consumed && e.pressed && !e.repeat && taken == taken_keys.end())
                taken_keys.push_back(e.key.code);
            if (e.consumed) continue;
            if (key && taken != taken_keys.end()) {
                taken_keys.erase(taken);
                if (!e.pressed) continue;  // a press the frame gets: its release is the frame's too
            }
            if (e.kind == EventKind::WindowFocus) taken_keys.clear();  // releases may go elsewhere
            window.pending.push_back(std::move(e));
        }
    };
    auto last = std::chrono::steady_clock::now();
    bool first = true;
    while (true) {
        if (quit_signal->got) break;
        if (window.close_wanted) {
            window.close_wanted = false;
            window.close_cancelled = false;
            app->on_close_request();
            if (!window.close_cancelled) break;
        }
        // A key reaches its terminal as soon as it is read; its echo asks for the frame.
        if (!first) keys_between_frames();
        // Draw when input waits, the window must be redrawn or a frame is due; input and redraws
        // never sooner than one refresh after the last frame (a frame the pacing lets through at
        // once, the answer to a key, goes first). Otherwise sleep until then, or until the
        // housekeeping is due, which runs without drawing.
        auto now = std::chrono::steady_clock::now();
        if (!first) {
            auto frame_at = repaint->next_frame();
            if (!window.pending.empty() || window.redraw)
                frame_at = std::min(frame_at, std::max(now, last + repaint->refresh()));
            if (frame_at > now) {
                auto until = std::min(frame_at, repaint->next_wake());
                if (until == Repaint::Clock::time_point::max())
                    glfwWaitEvents();
                else if (until > now)
                    glfwWaitEventsTimeout(std::chrono::duration<double>(until - now).count());
                else
                    glfwPollEvents();
                now = std::chrono::steady_clock::now();
                if (repaint->next_wake() <= now && repaint->next_frame() > now) {
                    repaint->wake_taken();
                    app->housekeeping();
                    set_icon_when_ready();
                }
                continue;
            }
        }
        glfwPollEvents();
        if (!first) keys_between_frames();
        const auto frame_start = std::chrono::steady_clock::now();
        const bool first_frame = first;
        first = false;
        window.redraw = false;
        if (drag_watch)
            for (auto& dropped : drag_watch->take_drops())
                window.pending.push_back(Event::drop(std::move(dropped.paths), dropped.x, dropped.y));
        repaint->frame_started();

        if (app->before_frame(ctx) || Fonts::of_current().prepare_frame()) {
            // On the first frame NewFrame makes the texture with the renderer's other objects.
            if (!first_frame) {
                ImGui_ImplOpenGL3_DestroyFontsTexture();
                ImGui_ImplOpenGL3_CreateFontsTexture();
            }
            GlyphCache::of_current().take_dirty_rows();
        } else if (auto rows = GlyphCache::of_current().take_dirty_rows()) {
            upload_font_rows(rows->y0, rows->y1);
        }

        int win_w, win_h, fb_w, fb_h;
        glfwGetWindowSize(w, &win_w, &win_h);
        glfwGetFramebufferSize(w, &fb_w, &fb_h);
        io.DisplaySize = ImVec2(float(win_w), float(win_h));
        if (win_w > 0 && win_h > 0) io.DisplayFramebufferScale = ImVec2(float(fb_w) / win_w, float(fb_h) / win_h);
        io.DeltaTime = std::max(std::chrono::duration<float>(now - last).count(), 1e-4f);
        last = now;

        FrameInput input;
        input.events = std::move(window.pending);
        window.pending.clear();
        input.window_focused = window.focused();
        if (drag_watch) {
            platform::DragHover hover = drag_watch->hover();
            input.file_hover = {hover.active, hover.position_known, hover.x, hover.y};
        }
        input.pointer_known = io.MousePos.x > -FLT_MAX / 2;
        input.pointer_x = io.MousePos.x;
        input.pointer_y = io.MousePos.y;
        bool had_input = !input.events.empty();
        app->raw_input_hook(ctx, input);
        std::vector<Event> later = input.apply_to(io);
        if (!later.empty()) {
            window.pending.insert(window.pending.begin(), std::make_move_iterator(later.begin()),
                                  std::make_move_iterator(later.end()));
            repaint->request();
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        input.type_into_text_field();
        app->ui(ctx, input);
        ImGui::Render();
        GlyphCache::of_current().start_asked();

        ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
        if (cursor != shown_cursor) {
            shown_cursor = cursor;
            glfwSetCursor(w, cursors[cursor] ? cursors[cursor] : cursors[ImGuiMouseCursor_Arrow]);
        }

        glViewport(0, 0, fb_w, fb_h);
        const Color background = app->background();
        glClearColor(background.r / 255.f, background.g / 255.f, background.b / 255.f, background.a / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (window.screenshot_callback) {
            WindowImage image;
            image.width = fb_w;
            image.height = fb_h;
            image.pixels.resize(std::size_t(fb_w) * fb_h * 4);
            std::vector<unsigned char> upside_down(image.pixels.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, fb_w, fb_h, GL_RGBA, GL_UNSIGNED_BYTE, upside_down.data());
            std::size_t row = std::size_t(fb_w) * 4;
            for (int y = 0; y < fb_h; ++y)
                std::memcpy(&image.pixels[std::size_t(y) * row], &upside_down[std::size_t(fb_h - 1 - y) * row], row);
            auto callback = std::move(window.screenshot_callback);
            window.screenshot_callback = nullptr;
            callback(std::move(image));
        }
        glfwSwapBuffers(w);
        if (frame_log) {
            auto ms = [](std::chrono::steady_clock::time_point t) {
                return static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
            };
            std::fprintf(frame_log, "%lld %lld\n", ms(std::chrono::steady_clock::now()), ms(frame_start));
        }
        if (first_frame) {
            drag_watch = platform::DragWatch::start(x11_window_of(w), [repaint] { repaint->request(); });
            if (options.after_first_frame) options.after_first_frame();
        }

        // ImGui settles hover and click states one frame after the input.
        if (had_input) repaint->request_after(0);
        set_icon_when_ready();
    }

    if (frame_log) std::fclose(frame_log);
    repaint->set_waker(nullptr);
    waker->stop();
    app->on_exit();
    int code = app->exit_code();
    if (options.keep_geometry && !options.geometry_file.empty()) {
        platform::WindowGeometry g;
        glfwGetWindowPos(w, &g.x, &g.y);
        glfwGetWindowSize(w, &g.width, &g.height);
        platform::store_geometry(options.geometry_file, g);
    }
    app.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(ctx);
    for (GLFWcursor* c : cursors)
        if (c) glfwDestroyCursor(c);
    drag_watch.reset();
    glfwDestroyWindow(w);
    close_glfw();
    return {code, std::nullopt};
}

}  // namespace gui
