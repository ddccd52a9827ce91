#pragma once
// The theme the window shows, applied again only when the chosen name or the interface text size
// changes. The frame calls update() at the top of every frame.
#include <optional>

#include "theme/theme.h"

namespace theme {

enum class ThemeChange {
    None,      // nothing changed, nothing applied
    First,     // the first application
    Theme,     // another theme (the size may have changed too)
    SizeOnly,  // the same theme for another text size
};

class ActiveTheme {
public:
    ThemeChange update(ImGuiContext* ctx, ThemeName chosen, float ui_size);

    const Theme& theme() const { return theme_; }
    const Style& style() const { return style_; }
    std::optional<ThemeName> applied() const { return applied_; }

private:
    Theme theme_ = Theme::of(ThemeName::Dark);
    Style style_ = style_for(theme_, 13.0f);
    std::optional<ThemeName> applied_;
    float applied_size_ = 0;
};

}  // namespace theme
