/*
 * Stands in for gui::Window: each command appends its name to commands, the clipboard and primary
 * selection are plain strings, and focus and minimized state come from fixed values or from the
 * test, never from the commands.
 */
#pragma once
// A window without a screen: it keeps a clipboard and records the commands it was given.
#include <string>
#include <vector>

#include "gui/shell.h"

namespace testing_support {

class FakeWindow final : public gui::Window {
public:
    std::string clipboard;

    // The callback is never called.
    void screenshot(std::function<void(gui::WindowImage)>) override {}
    void close() override { commands.push_back("close"); }
    void cancel_close() override { commands.push_back("cancel_close"); }
    std::vector<std::string> commands;  // every command given, in order

    void show() override { commands.push_back("show"); }
    void restore() override { commands.push_back("restore"); }
    void focus() override { commands.push_back("focus"); }
    // Records the command only; iconified stays as the test set it.
    void minimize() override { commands.push_back("minimize"); }
    bool focused() const override { return true; }
    bool iconified = false;
    bool minimized() const override { return iconified; }
    std::string clipboard_text() override { return clipboard; }
    void set_clipboard_text(const std::string& text) override { clipboard = text; }
    std::string primary;
    void set_primary_text(const std::string& text) override { primary = text; }
    // done is called right away, inside this call, with the stored text.
    void primary_text(std::function<void(std::string)> done) override { done(primary); }
};

}  // namespace testing_support
