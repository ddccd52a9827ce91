// Keyboard, paste and mouse-report input of a terminal.
#include "gui/shell.h"
#include "gui/shortcut.h"
#include "platform/clipboard_image.h"
#include "term/keys.h"
#include "term/mouse.h"
#include "term/paste.h"
#include "term/terminal.h"
#include "utf8_text/utf8_text.h"

namespace term {

namespace {

constexpr uint32_t kEnterPauseMs = 60;  // agents read a CR right after a paste as part of it
constexpr char kCtrlV = 0x16;           // tells an agent to read the image on the clipboard

// Super+key, or the Linux terminals' Ctrl+Shift+key.
bool is_clipboard_shortcut(const gui::Event& e, char32_t key) {
    if (gui::logical_key(e) != key) return false;
    const gui::Modifiers& m = e.mods;
    return (m.super && !m.ctrl && !m.alt) || (m.ctrl && m.shift && !m.super && !m.alt);
}

}  // namespace

bool Terminal::handle_input(gui::FrameInput& input, gui::Window& window) {
    bool app_cursor = modes().app_cursor;
    bool wrote = false;
    for (size_t i = 0; i < input.events.size(); ++i) {
        const gui::Event& e = input.events[i];
        if (e.consumed) continue;
        switch (e.kind) {
            case gui::EventKind::Key: {
                if (!e.pressed) break;
                if (is_clipboard_shortcut(e, U'c')) {
                    input.consume(i);
                    if (auto text = selected_text()) window.set_clipboard_text(*text);
                    break;
                }
                if (is_clipboard_shortcut(e, U'v')) {
                    input.consume(i);
                    paste_from_clipboard(window);
                    wrote = true;
                    break;
                }
                std::string bytes = key_sequence(e, app_cursor);
                if (bytes.empty()) break;
                input.consume(i);
                write(bytes);
                selection_anchor.reset();
                selection_end.reset();
                wrote = true;
                break;
            }
            case gui::EventKind::Text:
                input.consume(i);
                write(key_sequence(e, app_cursor));
                wrote = true;
                break;
            case gui::EventKind::Paste:
                input.consume(i);
                paste(e.text);
                wrote = true;
                break;
            default:
                break;
        }
    }
    return wrote;
}

void Terminal::paste(std::string_view text) { write(paste_bytes(text, modes().bracketed_paste)); }

void Terminal::stage(std::string_view text) { write(stage_bytes(text)); }

namespace {
// A message's lines go as one paste: an Enter between them would send the first alone.
std::string message_bytes(const std::string& clean) {
    return clean.find('\n') != std::string::npos ? stage_bytes(clean) : clean;
}
}  // namespace

void Terminal::type_message(std::string_view text) { write(message_bytes(sanitize_pasted(text))); }

void Terminal::submit(std::string_view text) {
    const std::string clean = sanitize_pasted(text);
    write(message_bytes(clean));
    const std::string first_line = clean.substr(0, clean.find('\n'));
    send("\r", kEnterPauseMs, utf8_text::trim(first_line));
}

void Terminal::paste_from_clipboard(gui::Window& window) {
    std::string text = window.clipboard_text();
    if (!text.empty()) {
        paste(text);
        return;
    }
    // xclip may wait on the clipboard's owner: ask on a worker and type Ctrl-V when it says yes.
    platform::detect_clipboard_image([send = sender_for_workers()](bool image) {
        if (image) send(std::string_view(&kCtrlV, 1));
    });
}

struct Terminal::Arrivals {
    std::mutex mutex;
    std::vector<std::string> texts;
};

void Terminal::paste_primary(gui::Window& window, std::function<void()> wake) {
    if (!arrivals_) arrivals_ = std::make_shared<Arrivals>();
    window.primary_text([arrivals = arrivals_, wake = std::move(wake)](std::string text) {
        if (text.empty()) return;
        {
            std::lock_guard lock(arrivals->mutex);
            arrivals->texts.push_back(std::move(text));
        }
        if (wake) wake();
    });
}

void Terminal::paste_arrivals() {
    if (!arrivals_) return;
    std::vector<std::string> texts;
    {
        std::lock_guard lock(arrivals_->mutex);
        texts.swap(arrivals_->texts);
    }
    // Pasted with the program's mode as it is now, not as it was at the click.
    for (const std::string& text : texts) paste(text);
}

void Terminal::mouse_report(MouseEncoding encoding, uint8_t code, const gui::Modifiers& mods, GridCell cell,
                            bool pressed) {
    send(mouse_report_bytes(encoding, code, mods, cell.row, cell.col, pressed));
}

}  // namespace term
