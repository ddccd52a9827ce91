#pragma once
// The application shell: one GLFW window with an OpenGL 3 context, the ImGui frame loop, the
// repaint scheduler and the window commands the program sends (screenshot, close, focus).
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/color.h"
#include "gui/input.h"
#include "gui/repaint.h"

struct ImGuiContext;

namespace gui {

struct WindowIcon {
    std::vector<unsigned char> rgba;
    int size = 0;
};

struct WindowOptions {
    std::string app_name = "Quillmesh";
    std::string title = "Quillmesh";
    int width = 1440, height = 900;
    int min_width = 760, min_height = 480;
    // Square straight RGBA, made on a thread; the window takes it once it is ready after the
    // first frame, which never waits for it. No icon when not valid or empty.
    std::shared_future<WindowIcon> icon;
    bool take_focus = true;     // off in screenshot mode
    bool keep_geometry = true;  // off in screenshot mode
    std::string geometry_file;  // where the geometry is kept between runs
    std::function<void()> after_first_frame;  // once it is on screen
};

// The size the window opens at: the kept one (not below the least size), else the options' own.
struct WindowSize {
    int width = 0, height = 0;
};
WindowSize opening_size(const WindowOptions& options);

// Image handed to a screenshot callback: premultiplied RGBA, top row first.
struct WindowImage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// What the program can ask of its window. Commands take effect after the current frame.
class Window {
public:
    virtual ~Window() = default;
    virtual void screenshot(std::function<void(WindowImage)> done) = 0;
    virtual void close() = 0;         // goes through the close request like the close box
    virtual void cancel_close() = 0;  // called from a close request to keep the window
    virtual void show() = 0;          // visible again if it was hidden
    virtual void restore() = 0;       // out of the minimized state
    virtual void focus() = 0;
    virtual void minimize() = 0;
    virtual bool focused() const = 0;
    virtual bool minimized() const { return false; }
    virtual std::string clipboard_text() = 0;
    virtual void set_clipboard_text(const std::string& text) = 0;
    // The PRIMARY selection: taken by selecting text, pasted with the middle button. Its text
    // comes from a worker thread (its owner may take its time), empty when there is none.
    virtual void set_primary_text(const std::string& text) = 0;
    virtual void primary_text(std::function<void(std::string)> done) = 0;
};

// The program the shell drives, one call per frame.
class App {
public:
    virtual ~App() = default;
    // Called before every frame with the frame's raw input, which it may extend.
    virtual void raw_input_hook(ImGuiContext* ctx, FrameInput& input) {}
    // Called as soon as the window's events are read, outside any frame: keys whose target is
    // already settled may be acted on at once (and consumed) instead of waiting for a frame to
    // start. What is left goes into the next frame as usual.
    virtual void keys_between_frames(ImGuiContext* ctx, FrameInput& input) {}
    // Draws one frame; ImGui::NewFrame has run.
    virtual void ui(ImGuiContext* ctx, FrameInput& input) = 0;
    // The housekeeping asked for with Repaint::wake_after, between frames; it asks for a frame
    // itself when what it found changes what is shown.
    virtual void housekeeping() {}
    // The user or the program asked to close the window; call window.cancel_close() to refuse.
    virtual void on_close_request() {}
    virtual void on_exit() {}
    // Process status once the loop has ended.
    virtual int exit_code() const { return 0; }
    // Called between frames: a chance to change the fonts (returns true when the whole font
    // texture must be uploaded again).
    virtual bool before_frame(ImGuiContext* ctx) { return false; }
    // What shows where the frame draws nothing. The window starts each frame cleared to it, which
    // costs far less than painting it (with software GL every painted pixel is shaded).
    virtual Color background() const { return Color::rgb(0, 0, 0); }
};

// Everything the creator gets to build the app.
struct CreationContext {
    ImGuiContext* imgui = nullptr;
    Window* window = nullptr;
    std::shared_ptr<Repaint> repaint;
};

using Creator = std::function<std::unique_ptr<App>(CreationContext&)>;

// Connects to the display ahead of run_shell. Call it early in main while the process still has
// one thread: the input method reads its compose table a character at a time, and each read is
// locked once a second thread exists, doubling the connection's cost. run_shell connects itself
// when this was not called or failed.
void open_display_early();

// Opens the window and runs until it closes. Returns the app's exit code, or an error sentence
// when the window cannot open (no display, no OpenGL).
struct ShellResult {
    int exit_code = 0;
    std::optional<std::string> error;
};
ShellResult run_shell(const WindowOptions& options, const Creator& creator);

}  // namespace gui
