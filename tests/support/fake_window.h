#pragma once
// A window that only keeps a clipboard, for widgets that copy and paste.
#include <string>

#include "gui/shell.h"

namespace testing_support {

class FakeWindow final : public gui::Window {
public:
    std::string clipboard;

    void screenshot(std::function<void(gui::WindowImage)>) override {}
    void close() override {}
    void cancel_close() override {}
    void focus() override {}
    void minimize() override {}
    bool focused() const override { return true; }
    std::string clipboard_text() override { return clipboard; }
    void set_clipboard_text(const std::string& text) override { clipboard = text; }
};

}  // namespace testing_support
